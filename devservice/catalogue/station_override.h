#pragma once

#include <QJsonObject>

#include <string>

namespace wavelorn::devservice {

// An administrator's correction of one catalogue station, kept beside its upstream record:
// single text fields, a position, tags added or removed, hidden, a canonical it merges into, and
// notes. Stored in its normal form (see overrideRecord), where unset fields are absent.
//
// The body of a save, checked field by field: texts trimmed (empty = no override), addresses
// http(s), codes in their ISO form, tags trimmed and lower case. Throws ApiError(400) naming the
// first bad field. merged_into is checked by the caller, which knows the catalogue.
QJsonObject overrideRecord(const QJsonObject &body);
// Nothing overridden and no notes: saving it clears the override.
bool isEmptyOverride(const QJsonObject &record);

// What listeners get: the raw record with the override applied, plus "tags_arr", "hidden" and
// "merged_into". "listed" is the caller's, who also knows the station's health.
QJsonObject applyOverride(const QJsonObject &raw, const QJsonObject &record);

// The twelve overridable text fields.
const char *const *overrideTextFields(int &count);

} // namespace wavelorn::devservice
