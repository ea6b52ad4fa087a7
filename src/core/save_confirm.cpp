/*
 * Decides, field by field, what a sent record changes and whether the unit's next answer shows it.
 * ConfirmSave and ChangedValues both walk the family's field table through Changed, so they agree
 * on which fields count. Answers from the unit are read in Reply form and set records in Sent
 * form. ConfirmPasswordChange compares the password alone.
 */
#include "core/save_confirm.h"

#include "core/field_table.h"

#include <algorithm>

namespace orv {

namespace {

// A field whose gate is a DHCP box that the record sent ticks: the DHCP server gives it.
bool GivenByDhcp(Family family, const FieldSpec& f, std::span<const std::uint8_t> sent) {
    if (f.gate != FieldId::Dhcp && f.gate != FieldId::StaDhcp)
        return false;
    const FieldSpec* dhcp = FindField(family, f.gate);
    // The flag must be exactly one byte of value 1. With the box clear, or no such field in the
    // family, the address counts like the others.
    return dhcp && FieldBytes(family, *dhcp, sent, RecordForm::Sent) == std::string(1, '\1');
}

bool Changed(Family family, const FieldSpec& f, std::span<const std::uint8_t> before,
             std::span<const std::uint8_t> sent) {
    if (!f.compared || GivenByDhcp(family, f, sent))
        return false;
    // Each record is read in its own form, since the same value can be stored differently in the
    // two: the relay port changes its byte order.
    return FieldBytes(family, f, before, RecordForm::Reply) != FieldBytes(family, f, sent, RecordForm::Sent);
}

SaveConfirmation Verdict(std::vector<std::string> differing) {
    SaveConfirmation c;
    c.differing = std::move(differing);
    c.outcome =
        c.differing.empty() ? SaveConfirmation::Outcome::Confirmed : SaveConfirmation::Outcome::Differs;
    return c;
}

} // namespace

std::vector<FieldChange> ChangedValues(Family family, std::span<const std::uint8_t> before,
                                       std::span<const std::uint8_t> sent, const CTextCodec& codec) {
    std::vector<FieldChange> changes;
    for (const FieldSpec& f : FieldsOf(family)) {
        if (!Changed(family, f, before, sent))
            continue;
        // The values of a secret are dropped here, before any text is made of them, so the log
        // cannot receive them.
        if (f.kind == FieldKind::Secret) {
            changes.push_back({std::string(f.name), std::nullopt, std::nullopt});
            continue;
        }
        changes.push_back({std::string(f.name), ShowField(family, f, before, RecordForm::Reply, codec),
                           ShowField(family, f, sent, RecordForm::Sent, codec)});
    }
    return changes;
}

SaveConfirmation ConfirmSave(Family family, std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> sent, std::span<const std::uint8_t> after) {
    if (after.empty())
        return {};
    std::vector<std::string> differing;
    // A field the record left alone is passed over even when the answer shows a new value for it.
    // With name sent as lobby -> hall, an answer of hall adds nothing and an answer of lobby adds
    // "name".
    for (const FieldSpec& f : FieldsOf(family))
        if (Changed(family, f, before, sent) &&
            FieldBytes(family, f, after, RecordForm::Reply) != FieldBytes(family, f, sent, RecordForm::Sent))
            differing.emplace_back(f.name);
    return Verdict(std::move(differing));
}

SaveConfirmation ConfirmPasswordChange(std::span<const std::uint8_t> sent,
                                       std::span<const std::uint8_t> after) {
    if (after.empty())
        return {};
    // Every device family keeps its password at the same place.
    const FieldSpec& password = *FindField(Family::Ub, FieldId::Password);
    std::vector<std::string> differing;
    // The PASS record holds the password at the offset an answer uses, so both sides are read in
    // Reply form.
    if (FieldBytes(Family::Ub, password, after, RecordForm::Reply) !=
        FieldBytes(Family::Ub, password, sent, RecordForm::Reply))
        differing.emplace_back(password.name);
    return Verdict(std::move(differing));
}

} // namespace orv
