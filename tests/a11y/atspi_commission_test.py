#!/usr/bin/python3
"""The commissioning dialog as a screen reader meets it: through AT-SPI, on its own X server.

Usage: atspi_commission_test.py PROGRAM

Run against four simulated UB3 units (scripts/e2e-netns --sim "--family ub3 --count 4"). In
each language: searches them with real clicks, selects all with Ctrl+A, opens "Configure
selected units..." with Ctrl+Shift+C, and checks that every control of the dialog has a role
and a name of its own, that the field boxes say what leaving them unchecked means, and that
the preview is a table with one row per unit and its column headers. Every process it starts
is ended before it exits.
"""
import os
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_test as base  # noqa: E402  (the session, the program and check())

EXPECTED = {
    "en": {
        "title": "Configure 4 selected units (UB3)",
        "search": "Search",
        "controls": [("check box", "First IP address"), ("spin button", "Step"), ("combo box", "Order"),
                     ("check box", "Subnet mask"), ("check box", "Gateway"), ("check box", "DHCP"),
                     ("check box", "Mode"), ("check box", "Relay server address"), ("text", "Relay server address"),
                     ("check box", "Relay server port"), ("check box", "Name pattern"), ("text", "Name pattern"),
                     ("password text", "Device password"), ("tree", "Preview: one row per unit"),
                     ("text", "Site name for the report"), ("check box", "Open the report in the browser once saved"),
                     ("push button", "Save report..."), ("push button", "Apply"), ("push button", "Close"),
                     ("text", "First IP address, octet 1")],
        "headers": ["MAC", "Changes", "Problems", "State"],
        "hint": "keeps its own",
    },
    "ko": {
        "title": "선택한 장비 4대 설정 (UB3)",
        "search": "찾 기",
        "controls": [("check box", "첫 IP 주소"), ("spin button", "간격"), ("combo box", "순서"),
                     ("check box", "서브넷 마스크"), ("check box", "게이트웨이"), ("check box", "DHCP"),
                     ("check box", "모드"), ("check box", "릴레이 서버 주소"), ("check box", "릴레이 서버 포트"),
                     ("check box", "이름 패턴"), ("password text", "장비 비밀번호"),
                     ("tree", "미리 보기: 장비마다 한 줄"), ("text", "보고서에 쓸 현장 이름"),
                     ("push button", "보고서 저장..."), ("push button", "적용"), ("push button", "닫기")],
        "headers": ["MAC", "변경", "문제", "상태"],
        "hint": "있는 그대로",
    },
}
NAMED_ROLES = {"check box", "push button", "text", "password text", "combo box", "spin button", "tree"}


def dialog_window(prog, title):
    for app in prog.atspi.Registry.getDesktop(0):
        if app is None or app.name != "OrvantaDetector":
            continue
        for window in app:
            if window is not None and window.name == title:
                return window
    return None


def walk(root):
    """(role, name, description, object) of every control under root, containers passed through."""
    found = []

    def visit(parent):
        for child in parent:
            if child is None:
                continue
            role = child.getRoleName()
            if role in ("filler", "panel") and not child.name:
                visit(child)
                continue
            if role in ("scroll bar", "table column header", "table cell", "label", "list"):
                continue
            found.append((role, child.name, child.description, child))
            if role == "filler":
                visit(child)

    visit(root)
    return found


def check_dialog(prog, language):
    want = EXPECTED[language]
    controls = prog.controls()
    ub3 = prog.find("radio button", base.FAMILIES[language][3], controls)
    search = prog.find("push button", want["search"], controls)
    tree = next((obj for r, n, obj in controls if r == "tree"), None)
    if not base.check(ub3 and search and tree, f"{language}: family button, Search and the list found"):
        return
    def enabled(obj):
        return obj.getState().contains(prog.atspi.STATE_SENSITIVE)

    # The start-up search of relay servers keeps the family buttons off until it is done.
    base.wait_for(lambda: enabled(ub3) and enabled(search), 10)
    prog.click(ub3)
    base.wait_for(lambda: enabled(search), 10)
    prog.click(search)
    if not base.check(base.wait_for(lambda: tree.queryTable().nRows == 4, 15),
                      f"{language}: four units listed: {tree.queryTable().nRows}"):
        return
    prog.click(tree.queryTable().getAccessibleAt(0, 1))
    subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
    subprocess.run(["xdotool", "key", "ctrl+shift+c"], check=True)
    dialog = base.wait_for(lambda: dialog_window(prog, want["title"]), 10)
    if not base.check(dialog is not None, f"{language}: Ctrl+Shift+C opened '{want['title']}'"):
        return
    found = base.wait_for(lambda: walk(dialog), 5)
    pairs = [(r, n) for r, n, _, _ in found]
    for expected in want["controls"]:
        base.check(expected in pairs, f"{language}: the dialog has {expected}")
    unnamed = [r for r, n, _, _ in found if r in NAMED_ROLES and not n]
    base.check(not unnamed, f"{language}: every control is named: unnamed {unnamed}")
    field_boxes = [n for r, n in want["controls"] if r == "check box" and "report" not in n]
    for role, name, description, _ in found:
        if role == "check box" and name in field_boxes:
            base.check(want["hint"] in description, f"{language}: '{name}' says what unchecked means: '{description}'")
    preview = next((obj for r, n, _, obj in found if r == "tree"), None)
    if base.check(preview is not None, f"{language}: the preview is a tree"):
        table = preview.queryTable()
        base.check(table.nRows == 4, f"{language}: one preview row per unit: {table.nRows}")
        headers = [table.getColumnHeader(c).name for c in range(table.nColumns)]
        base.check(headers == want["headers"], f"{language}: preview headers {headers}")
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    base.check(base.wait_for(lambda: dialog_window(prog, want["title"]) is None, 5),
               f"{language}: Escape closed the dialog")


def run(path):
    with tempfile.TemporaryDirectory() as tmp:
        try:
            base.start_session(tmp)
            for language in ("en", "ko"):
                prog = base.Program(path, tmp, language)
                try:
                    check_dialog(prog, language)
                except Exception as error:  # report it as a failure, then clean up
                    base.check(False, f"{language}: check_dialog stopped: {error!r}")
                finally:
                    prog.close()
        finally:
            base.end_all_children()
    if base.failures:
        print(f"{len(base.failures)} check(s) failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    signal.signal(signal.SIGALRM, base.on_alarm)
    signal.alarm(100)
    sys.exit(run(os.path.abspath(sys.argv[1])))
