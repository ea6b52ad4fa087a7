#pragma once
// The texts of the command-line tool in English and Korean. The messages it shares with
// the window (the save and password checks) come from the program's string table.
#include "platform/ui_language.h"

#include <string>
#include <string_view>
#include <vector>

namespace orv::cli {

enum class Text {
    Usage,
    HelpList,
    HelpShow,
    HelpSet,
    HelpPasswd,
    UnknownCommand,   // %1 command
    UnknownOption,    // %1 option
    OptionNeedsValue, // %1 option
    BadOptionValue,   // %1 value, %2 option, %3 what is allowed
    MissingMac,       // %1 command
    BadMac,           // %1 text
    ExtraArgument,    // %1 argument
    NoChanges,        // (set without fields)
    NoSuchAdapter,    // %1 wanted, %2 the adapters
    NoAdapters,       //
    AdapterQueryFailed,
    PortTaken,         // %1 port, %2 address, %3 reason
    PortTakenByWindow, // (follows PortTaken)
    PortTakenMaybeWindow,
    UnitNotFound, // %1 MAC, %2 families, %3 adapters
    NoneAnswered, // %1 families, %2 adapters
    NoneAnsweredHint,
    TwoAnswersForce,        // (follows message 172)
    UnknownField,           // %1 field, %2 known fields
    FieldNotForFamily,      // %1 field, %2 family
    FieldReadOnly,          // %1 field
    FieldOffWhileDhcp,      // %1 field
    FieldOffInServerMode,   // %1 field
    FieldOffWithoutWifi,    // %1 field
    FieldOffWithoutStation, // %1 field
    FieldOffWhileStaDhcp,   // %1 field
    BadFieldValue,          // %1 value, %2 field, %3 allowed
    SecretOnCommandLine,    // %1 field
    FieldCut,               // %1 field, %2 bytes, %3 what is sent
    SecretCut,              // %1 field, %2 bytes
    NoTerminal,             // %1 what
    StdinEnded,             // %1 what
    PromptDevicePassword,
    PromptApPassword,
    PromptStaPassword,
    PromptCurrentPassword,
    PromptNewPassword,
    PromptRetype,
    DryRun,
    DryRunMasked,
    Changes,           // %1 list
    SentWaiting,       // %1 MAC, %2 seconds
    Confirmed,         // %1 MAC
    NotConfirmed,      // %1 MAC, %2 fields
    NotFoundAfterSave, // %1 MAC
    FromFileError,     // %1 file, %2 reason
    FromFileNotObject,
    NoDeviceFamily,     // %1 MAC (passwd to a relay server)
    SeveralUnits,       // %1 MAC, %2 how many answers
    AnswerLine,         // %1 product name, %2 family, %3 adapter, %4 the unit's IP address
    PickOneUnit,        // (follows the answer lines)
    AnswerHeading,      // %1 product name, %2 family, %3 adapter (show, several answers)
    OddMac,             // %1 MAC
    GatewayOutside,     // %1 field, %2 gateway, %3 address, %4 mask
    ForceToSend,        // (follows OddMac and GatewayOutside)
    FromFileTooLong,    // %1 the limit in bytes
    FromFileSilent,     // %1 seconds
    FromFileCannotRead, // %1 the system's reason
    RepliesLost,        // %1 how many, %2 family, %3 adapter
    // plan and apply
    HelpPlan,
    HelpApply,
    PlanFileError,      // %1 file, %2 reason
    PlanUnknownColumn,  // %1 column
    PlanColumnTwice,    // %1 column
    PlanNoMacColumn,    //
    PlanNoMac,          // %1 row
    PlanBadMac,         // %1 row, %2 text
    PlanBadFamily,      // %1 row, %2 text
    PlanMacTwice,       // %1 MAC
    PlanCellCount,      // %1 line, %2 cells, %3 header cells
    PlanUnclosedQuote,  // %1 line
    PlanBadJson,        // %1 the parser's reason
    PlanNotObjects,     // %1 entry
    PlanBadValue,       // %1 entry, %2 column
    PlanEmpty,          //
    PlanNeedsFamily,    // %1 command
    PlanNothingGiven,   //
    ProblemLine,        // %1 MAC, %2 message
    WarningLine,        // %1 MAC, %2 message
    PlanRefused,        // %1 units with a problem, %2 units
    ApplyRefused,       // %1 units with a problem, %2 units
    ApplyNeedsPlan,     //
    ApplyStdinTwice,    //
    ApplyNoFamily,      // %1 row
    ApplyMacNotFound,   // %1 MAC, %2 family, %3 adapters
    ApplySkipMissing,   // (follows ApplyMacNotFound)
    ApplySkipped,       // %1 MAC
    ApplySeveral,       // %1 MAC, %2 answers
    ApplyUnchanged,     // %1 MAC
    ApplyWrongPassword, // %1 MAC
    ApplyUnitChanges,   // %1 MAC, %2 changes
    ApplySending,       // %1 units, %2 seconds
    ApplySummary,       // %1 confirmed, %2 unchanged, %3 not confirmed
    ApplyInterrupted,   // %1 units sent so far
    SaveLogNotWritten,  // %1 reason
    ColumnMac,
    ColumnState,
    ColumnChanges,
    StateWaiting,
    StateSent,
    StateConfirmed,
    StateNotConfirmed,
    StateWrongPassword,
    StateUnchanged,
    StateNotSent,
    // diff
    HelpDiff,
    DiffFileError,    // %1 file, %2 reason
    DiffNeedsFile,    //
    DiffFormat,       // %1 format
    DiffFileTooLong,  // %1 the limit in bytes
    DiffSummary,      // %1 new, %2 missing, %3 changed, %4 units compared
    InvEmpty,         //
    InvSyntax,        // %1 line, %2 column
    InvNotList,       // %1 line
    InvNotText,       // %1 line, %2 field
    InvNoFamily,      // %1 line
    InvNoMac,         // %1 line
    InvBadFamily,     // %1 line, %2 text
    InvBadMac,        // %1 line, %2 text
    InvTwice,         // %1 line, %2 MAC
    InvCellCount,     // %1 line
    InvUnclosedQuote, // %1 line
    ColumnChange,
    ColumnFamily,
    ColumnName,
    ColumnField,
    ColumnOld,
    ColumnNew,
    ChangeNew,
    ChangeMissing,
    ChangeChanged,
    // list
    UnknownColumn,     // %1 column, %2 the columns
    ListSummary,       // %1 units, %2 per family
    ListSummaryOne,    // %1 per family
    FewerThanExpected, // %1 units answered, %2 expected
    HelpHelp,
    HelpAdapters,
};

// The text in the current interface language with %1, %2, ... replaced in order by the
// arguments, each through PrintableText (they are data: a unit's name in the "Changes:"
// line must not retitle the terminal).
std::string Tr(Text id, const std::vector<std::string>& args = {});
std::string Tr(Text id, UiLanguage language, const std::vector<std::string>& args = {});
// %1, %2, ... of a text replaced by the arguments.
std::string Fill(std::string_view text, const std::vector<std::string>& args);

} // namespace orv::cli
