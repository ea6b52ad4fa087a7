#pragma once
// The program's life inside an existing QApplication: the single-instance guard, then
// the main window until it closes. Returns the process exit code.
namespace orv {

int RunDetector();

} // namespace orv
