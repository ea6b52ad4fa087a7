/*
 * Turns named changes into an edited panel for one unit, or into a refusal. ApplyChanges runs
 * CEdit in two passes: Collect checks names against the field tables and keeps one value per
 * field, then Apply sets the switches, followed by the remaining fields in the order they were
 * first given. Each set asks EditRule about the panel as it stands at that moment, so earlier sets
 * decide what later ones may do. Both passes write into one EditResult, which is moved out at the
 * end.
 */
#include "cli/unit_edit.h"

#include "core/edit_rules.h"
#include "core/field_table.h"
#include "core/unit_fields.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace orv::cli {

namespace {

// A field the user may set on some family.
bool SettableSomewhere(FieldId id) {
    // One family that can edit the field is enough, so a field may pass here and still be refused
    // by Take for the unit's own family.
    return std::any_of(ALL_FAMILIES.begin(), ALL_FAMILIES.end(), [id](Family f) {
        const FieldSpec* field = FindField(f, id);
        return field && field->editable;
    });
}

std::vector<std::string_view> SettableFields() {
    std::vector<std::string_view> out;
    for (FieldId id : FIELD_ORDER)
        if (SettableSomewhere(id))
            out.push_back(FieldName(id));
    return out;
}

// Reported by the unit or added by the listing, never set: a --from file carries them,
// the command line may not.
bool ReadOnly(std::string_view name) {
    static constexpr std::array<std::string_view, 3> LISTING = {"no", "family", "adapter"};
    if (std::find(LISTING.begin(), LISTING.end(), name) != LISTING.end())
        return true;
    // A name in no field table gives false, which lets Take report it as unknown instead of
    // read-only.
    const FieldSpec* field = FindAnyField(name);
    return field && field->shown && !field->compared;
}

// Set calls this only for a real block, so the None case serves just to keep the switch complete.
Text RefusalText(EditBlock block) {
    switch (block) {
    case EditBlock::Reported:
        return Text::FieldReadOnly;
    case EditBlock::OffWhileDhcp:
        return Text::FieldOffWhileDhcp;
    case EditBlock::OffInServerMode:
        return Text::FieldOffInServerMode;
    case EditBlock::OffWithoutWifi:
        return Text::FieldOffWithoutWifi;
    case EditBlock::OffWithoutStation:
        return Text::FieldOffWithoutStation;
    case EditBlock::OffWhileStaDhcp:
        return Text::FieldOffWhileStaDhcp;
    case EditBlock::None:
    case EditBlock::NotInFamily:
        break;
    }
    return Text::FieldNotForFamily;
}

// The switches, in the order they decide about one another and about the other fields.
constexpr std::array<FieldId, 4> SWITCHES = {FieldId::Mode, FieldId::Dhcp, FieldId::Sta, FieldId::StaDhcp};

// Holds one edit: call Collect first, then Apply if it succeeded or Result if not. Both move m_out
// away, so the object is spent afterwards. The record and codec are only referred to and must
// outlive it.
class CEdit {
public:
    CEdit(Family family, std::span<const std::uint8_t> record, const CTextCodec& codec)
        : m_family(family), m_record(record), m_codec(codec) {
        m_out.panel = PanelFromRecord(family, record, codec);
    }

    // Sorts the changes out: unknown and read-only fields refused, fields a --from file
    // does not apply to skipped; the last value given for a field wins.
    bool Collect(const std::vector<FieldChange>& changes) {
        for (const FieldChange& c : changes)
            if (!Take(c))
                return false;
        return true;
    }

    EditResult Apply() && {
        // Walks SWITCHES, not the typed order: an address given before the DHCP switch is still
        // set after it. A refusal ends the edit at once.
        for (FieldId id : SWITCHES)
            if (const auto it = m_given.find(id); it != m_given.end() && !Set(id, it->second))
                return std::move(m_out);
        // Take adds each id to m_order together with its value, so m_given[id] finds an entry here
        // and never creates one.
        for (FieldId id : m_order)
            if (std::find(SWITCHES.begin(), SWITCHES.end(), id) == SWITCHES.end() && !Set(id, m_given[id]))
                break;
        return std::move(m_out);
    }

    EditResult Result() && { return std::move(m_out); }

private:
    // True means carry on, also when the change was skipped; false means m_out holds a refusal.
    bool Take(const FieldChange& c) {
        const FieldSpec* field = FindAnyField(c.name);
        const bool settable = field && SettableSomewhere(field->id);
        if (!settable) {
            if (c.fromFile)
                return true;
            if (ReadOnly(c.name))
                return Refuse(Text::FieldReadOnly, {c.name});
            std::string known;
            for (std::string_view f : SETTABLE_FIELDS)
                known += (known.empty() ? "" : " ") + std::string(f);
            // The trailing true marks bad input; refusals made by Refuse leave it false.
            m_out.refusal = EditRefusal{Text::UnknownField, {c.name, known}, true};
            return false;
        }
        if (c.fromFile && field->perUnit)
            return true;
        const FieldSpec* own = FindField(m_family, field->id);
        if (!own || !own->editable) {
            if (c.fromFile)
                return true;
            return Refuse(Text::FieldNotForFamily, {c.name, std::string(FamilyName(m_family))});
        }
        // A repeated field keeps its first place and takes its last value: name A, port, name B
        // sets name to B, then the port.
        if (!m_given.contains(field->id))
            m_order.push_back(field->id);
        m_given[field->id] = c;
        return true;
    }

    bool Refuse(Text text, std::vector<std::string> args) {
        m_out.refusal = EditRefusal{text, std::move(args)};
        return false;
    }

    // False when the edit stops here with a refusal.
    bool Set(FieldId id, const FieldChange& c) {
        // Take lets through only fields this family has and can edit, so the pointer is not null
        // here.
        const FieldSpec& field = *FindField(m_family, id);
        const EditBlock block = EditRule(m_family, m_record, m_out.panel, id);
        if (block != EditBlock::None)
            return c.fromFile || Refuse(RefusalText(block), {c.name}); // a file's value is skipped
        if (!SetPanelField(m_family, m_record, m_out.panel, id, c.value)) {
            m_out.refusal = EditRefusal{
                Text::BadFieldValue, {c.value, c.name, std::string(AllowedValues(field.kind))}, true};
            return false;
        }
        if (field.limit != 0 && field.kind != FieldKind::Port)
            WarnIfCut(c, field);
        return true;
    }

    void WarnIfCut(const FieldChange& c, const FieldSpec& field) {
        // The limit counts encoded bytes, not characters: five characters of two bytes each make
        // 10 and do not fit a limit of 8. Encoding without a limit shows the full size.
        const std::string all = m_codec.Encode(c.value, std::numeric_limits<std::size_t>::max());
        if (all.size() <= field.limit)
            return;
        // For a secret the warning gives the field and limit but not the text that was kept.
        if (field.kind == FieldKind::Secret) {
            m_out.warnings.push_back(Tr(Text::SecretCut, {c.name, std::to_string(field.limit)}));
            return;
        }
        // Encoded again up to the limit and decoded back, so the warning shows what is left of the
        // value.
        const std::string cut = m_codec.Encode(c.value, field.limit);
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size());
        m_out.warnings.push_back(
            Tr(Text::FieldCut, {c.name, std::to_string(field.limit), m_codec.Decode(bytes)}));
    }

    Family m_family;
    std::span<const std::uint8_t> m_record;
    const CTextCodec& m_codec;
    EditResult m_out;
    std::map<FieldId, FieldChange> m_given;
    std::vector<FieldId> m_order;
};

} // namespace

// Built once at start-up; the views need the names behind FieldName to live as long as the
// program.
const std::vector<std::string_view> SETTABLE_FIELDS = SettableFields();

// False for an unknown name, and for a secret that no family lets the user set.
bool IsSecretField(std::string_view name) {
    const FieldSpec* field = FindAnyField(name);
    return field && field->kind == FieldKind::Secret && SettableSomewhere(field->id);
}

EditResult ApplyChanges(Family family, std::span<const std::uint8_t> record,
                        const std::vector<FieldChange>& changes, const CTextCodec& codec) {
    CEdit edit(family, record, codec);
    if (!edit.Collect(changes))
        return std::move(edit).Result();
    return std::move(edit).Apply();
}

} // namespace orv::cli
