#pragma once
// The Wi-Fi AP/STA panel of the UB3 family: filled from a unit's record, emptied, turned
// on and off as a block, and its station controls following station mode and DHCP (which
// of them can be edited after a fill or a DHCP click, the window's edit rules decide).
#include <cstdint>
#include <span>

namespace orv {

class CDialogBase;
class CTextCodec;

class CWifiPanel {
public:
    CWifiPanel(CDialogBase& dialog, const CTextCodec& codec) : m_dialog(dialog), m_codec(codec) {}

    void Enable(bool enable);
    void Clear();
    // Shows what a UB3 unit reported.
    void Fill(std::span<const std::uint8_t> record);
    // Station mode opens the station addresses and DHCP (station DHCP is not consulted).
    void OnStationModeClicked();
    // Station DHCP on empties the station addresses; off restores what `record` reported,
    // when there is one.
    void OnStationDhcpClicked(std::span<const std::uint8_t> record);

private:
    void SetStationAddresses(std::span<const std::uint8_t> record);

    CDialogBase& m_dialog;
    const CTextCodec& m_codec;
};

} // namespace orv
