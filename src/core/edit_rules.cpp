/*
 * Fills the panel from a stored record, puts typed values into it and decides which fields may be
 * edited. Small lookups map a field id to the panel member that holds it and give null for an id
 * of another kind, so the callers choose a branch by which lookup answers. EditRule judges a field
 * by the panel's current flags and mode, so PanelFromRecord and SetPanelField finish with
 * ApplyEditRules once the values are in place.
 */
#include "core/edit_rules.h"

#include "core/formats.h"
#include "core/save_checks.h"
#include "core/ub_records.h"
#include "core/value_parsers.h"

#include <array>

namespace orv {

namespace {

// Port and MAC count as texts: the panel holds them as typed, not as numbers or bytes.
PanelText* TextOf(PanelValues& p, FieldId id) {
    switch (id) {
    case FieldId::Name:
        return &p.name;
    case FieldId::Mac:
        return &p.mac;
    case FieldId::Relay1:
        return &p.relay1;
    case FieldId::Relay2:
        return &p.relay2;
    case FieldId::Port:
        return &p.port;
    case FieldId::CompanyId:
        return &p.companyId;
    case FieldId::ApSsid:
        return &p.apSsid;
    case FieldId::ApPassword:
        return &p.apPassword;
    case FieldId::StaSsid:
        return &p.staSsid;
    case FieldId::StaPassword:
        return &p.staPassword;
    default:
        return nullptr;
    }
}

std::uint32_t* AddressOf(PanelValues& p, FieldId id) {
    switch (id) {
    case FieldId::Ip:
        return &p.ip;
    case FieldId::Netmask:
        return &p.netmask;
    case FieldId::Gateway:
        return &p.gateway;
    case FieldId::StaIp:
        return &p.staIp;
    case FieldId::StaNetmask:
        return &p.staNetmask;
    case FieldId::StaGateway:
        return &p.staGateway;
    default:
        return nullptr;
    }
}

bool* FlagOf(PanelValues& p, FieldId id) {
    switch (id) {
    case FieldId::Dhcp:
        return &p.dhcp;
    case FieldId::Ap:
        return &p.apEnabled;
    case FieldId::Sta:
        return &p.staEnabled;
    case FieldId::StaDhcp:
        return &p.staDhcp;
    default:
        return nullptr;
    }
}

int* AuthOf(PanelValues& p, FieldId id) {
    return id == FieldId::ApAuth ? &p.apAuth : id == FieldId::StaAuth ? &p.staAuth : nullptr;
}

// Gives 0 when the family lacks the field or the record ends before it does.
std::uint32_t ReportedAddress(Family family, FieldId id, std::span<const std::uint8_t> r) {
    const FieldSpec* f = FindField(family, id);
    return f && f->offset + f->size <= r.size() ? Ipv4Value(r.subspan(f->offset, 4)) : 0;
}

// A DHCP box ticked clears the addresses it gates; cleared, they show the reported ones.
void SwitchDhcp(Family family, std::span<const std::uint8_t> r, PanelValues& panel, FieldId box, bool on) {
    bool& flag = *FlagOf(panel, box);
    // Setting a box to the state it already has must not touch the addresses: with DHCP off, a
    // second "off" would replace a typed address with the reported one.
    if (flag == on)
        return;
    flag = on;
    // The flag and the address lookups are dereferenced unchecked, so an Ipv4 field gated by a
    // DHCP box needs a case in AddressOf.
    for (const FieldSpec& f : FieldsOf(family))
        if (f.gate == box && f.kind == FieldKind::Ipv4)
            *AddressOf(panel, f.id) = on ? 0 : ReportedAddress(family, f.id, r);
}

// The order is client, standalone, server, so UB_MODE_SERVER gives {false, false, true}; a value
// outside the three leaves all buttons unset.
std::array<bool, 3> ModeButtons(std::uint8_t mode) {
    return {mode == UB_MODE_CLIENT, mode == UB_MODE_STANDALONE, mode == UB_MODE_SERVER};
}

EditBlock GateRule(FieldId gate, std::span<const std::uint8_t> record, const PanelValues& panel) {
    switch (gate) {
    case FieldId::Dhcp:
        return panel.dhcp ? EditBlock::OffWhileDhcp : EditBlock::None;
    case FieldId::Mode:
        return PanelMode(panel) == UB_MODE_SERVER ? EditBlock::OffInServerMode : EditBlock::None;
    // Read from the record, not the panel: no edit can change whether the unit reports Wi-Fi.
    case FieldId::Wifi:
        return ub::WifiSupported(record) ? EditBlock::None : EditBlock::OffWithoutWifi;
    case FieldId::Sta:
        return panel.staEnabled ? EditBlock::None : EditBlock::OffWithoutStation;
    case FieldId::StaDhcp:
        // Tested first, so a station that is off with its DHCP on gives OffWithoutStation, not
        // OffWhileStaDhcp.
        if (!panel.staEnabled)
            return EditBlock::OffWithoutStation;
        return panel.staDhcp ? EditBlock::OffWhileStaDhcp : EditBlock::None;
    default:
        return EditBlock::None;
    }
}

} // namespace

EditBlock EditRule(Family family, std::span<const std::uint8_t> record, const PanelValues& panel,
                   FieldId id) {
    const FieldSpec* f = FindField(family, id);
    if (!f)
        return EditBlock::NotInFamily;
    // Reported needs a field that is shown and not marked compared; other fixed fields are
    // answered as if the family had none.
    if (!f->editable)
        return f->shown && !f->compared ? EditBlock::Reported : EditBlock::NotInFamily;
    return GateRule(f->gate, record, panel);
}

// Only the texts carry a stored editable flag; for addresses, flags and modes the answer has to
// come from EditRule itself.
void ApplyEditRules(Family family, std::span<const std::uint8_t> record, PanelValues& panel) {
    for (FieldId id : FIELD_ORDER)
        if (PanelText* text = TextOf(panel, id))
            text->editable = Editable(family, record, panel, id);
}

PanelValues PanelFromRecord(Family family, std::span<const std::uint8_t> r, const CTextCodec& codec) {
    PanelValues panel;
    for (const FieldSpec& f : FieldsOf(family)) {
        // A field that runs past the end of a short record is skipped and keeps the panel's
        // default.
        if (f.offset + f.size > r.size())
            continue;
        // The first lookup that answers decides how the bytes are read. A flag is on only for
        // exactly 1, so 0xFF reads as off. An auth byte above WIFI_AUTH_NONE becomes -1, and a
        // mode above UB_MODE_SERVER leaves the buttons as they were.
        if (PanelText* text = TextOf(panel, f.id))
            text->text = f.kind == FieldKind::Text || f.kind == FieldKind::Secret
                             ? FieldText(family, f, r, RecordForm::Reply, codec)
                             : ShowField(family, f, r, RecordForm::Reply, codec);
        else if (std::uint32_t* address = AddressOf(panel, f.id))
            *address = ReportedAddress(family, f.id, r);
        else if (bool* flag = FlagOf(panel, f.id))
            *flag = r[f.offset] == 1;
        else if (int* auth = AuthOf(panel, f.id))
            *auth = r[f.offset] <= WIFI_AUTH_NONE ? int(r[f.offset]) : -1;
        else if (f.id == FieldId::Mode && r[f.offset] <= UB_MODE_SERVER)
            panel.modeChecked = ModeButtons(r[f.offset]);
        else if (f.id == FieldId::StaMac)
            panel.staMac = MacText(r.subspan(f.offset, f.size), true);
    }
    // The window shows MACs in capitals.
    if (const FieldSpec* mac = FindField(family, FieldId::Mac); mac && mac->offset + mac->size <= r.size())
        panel.mac.text = MacText(r.subspan(mac->offset, mac->size), true);
    ApplyEditRules(family, r, panel);
    return panel;
}

// Values are parsed before the panel is written, so false means nothing changed. A flag or text
// without a panel member is passed over and still gives true. EditRule is not consulted here: a
// caller that must respect a locked field has to ask first.
bool SetPanelField(Family family, std::span<const std::uint8_t> record, PanelValues& panel, FieldId id,
                   std::string_view value) {
    const FieldSpec* f = FindField(family, id);
    if (!f)
        return false;
    switch (f->kind) {
    case FieldKind::Flag: {
        const auto on = ParseFlag(value);
        if (!on)
            return false;
        // The two DHCP boxes go through SwitchDhcp because they also rewrite the addresses they
        // gate; other flags are simply set.
        if (id == FieldId::Dhcp || id == FieldId::StaDhcp)
            SwitchDhcp(family, record, panel, id, *on);
        else if (bool* flag = FlagOf(panel, id))
            *flag = *on;
        break;
    }
    case FieldKind::Mode: {
        const auto mode = ParseMode(value);
        if (!mode)
            return false;
        panel.modeChecked = ModeButtons(*mode);
        break;
    }
    case FieldKind::Auth: {
        const auto auth = ParseAuth(value);
        if (!auth || !AuthOf(panel, id))
            return false;
        *AuthOf(panel, id) = *auth;
        break;
    }
    case FieldKind::Ipv4: {
        const auto address = ParseIpv4(value);
        if (!address || !AddressOf(panel, id))
            return false;
        *AddressOf(panel, id) = *address;
        break;
    }
    case FieldKind::Text:
    case FieldKind::Secret:
    case FieldKind::Port:
    case FieldKind::Mac:
        if (PanelText* text = TextOf(panel, id))
            text->text = value;
        break;
    }
    // Choosing server mode, for one, has to lock the relay address and port texts at once.
    ApplyEditRules(family, record, panel);
    return true;
}

} // namespace orv
