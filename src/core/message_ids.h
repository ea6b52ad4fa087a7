#pragma once
// Every entry of the program's string table by name. 101-144 are the product's own
// messages and labels; 150 and up are the texts of this program's status line and
// messages. The texts themselves, in both languages, live in the string table.
namespace orv {

enum MessageId : int {
    MSG_NONE = 0, // nothing to show

    STR_ABOUT_MENU = 101, // system-menu item
    MSG_SOCKETS_NOT_INITIALISED = 103,
    MSG_PASSWORD_INCORRECT = 104,
    MSG_PASSWORDS_DIFFER = 105,
    MSG_PASSWORD_TOO_LONG = 106,
    MSG_ALREADY_RUNNING = 107,
    MSG_SOCKET_STARTUP_FAILED = 108,
    MSG_SOCKET1_FAILED = 109,
    MSG_SOCKET2_FAILED = 110,
    MSG_SOCKET3_FAILED = 111,
    MSG_SERVER_NOT_SELECTED = 112,
    MSG_NOTHING_CHANGED = 113,

    // Save checks of the UB and UB3 families.
    MSG_UB_NAME_MISSING = 114,
    MSG_UB_SERVER_ADDRESS_MISSING = 115,
    MSG_UB_SERVER_PORT_MISSING = 116,
    MSG_UB_SERVER_PORT_WRONG = 117,
    MSG_UB_MAC_MISSING = 118,
    MSG_UB_MAC_FORMAT = 119,
    // Save checks of the UB2 family.
    MSG_UB2_NAME_MISSING = 120,
    MSG_UB2_RELAY1_MISSING = 121,
    MSG_UB2_RELAYS_EQUAL = 122,
    MSG_UB2_PORT_MISSING = 123,
    MSG_UB2_PORT_WRONG = 124,
    MSG_UB2_MAC_MISSING = 125,
    MSG_UB2_MAC_FORMAT = 126,

    MSG_COMPANY_ID_MISSING = 127,
    MSG_COMPANY_ID_TOO_LONG = 128,
    MSG_COMPANY_ID_HAS_SPACE = 129,
    MSG_SELECT_DEVICE = 130,
    MSG_REG_TYPE_MISSING = 131,
    MSG_BUYER_MISSING = 132,
    MSG_REG_DUPLICATE = 134,
    MSG_REG_FAILED = 135,
    MSG_REG_DONE = 136,
    MSG_DEVICE_PASSWORD_WRONG = 137,
    MSG_SELECT_NETWORK_DEVICE = 138,
    // Label of the first relay-server address, by mode; UB2 has its own for client mode.
    STR_RELAY1_LABEL_CLIENT = 139,
    STR_RELAY1_LABEL_STANDALONE = 140,
    STR_RELAY1_LABEL_SERVER = 141,
    STR_RELAY1_LABEL_SMS = 142,
    STR_DEVICE_PASSWORD_CAPTION = 143,
    MSG_SOCKET4_FAILED = 144,

    STR_STATUS_LINE = 150,        // accessible name of the status line
    MSG_UNGUARDED = 151,          // status: no single-instance guard
    MSG_PORT_NOT_BOUND = 152,     // %1 port, %2 reason
    MSG_PORTS_NOT_BOUND = 153,    // %1 ports, %2 reason
    STR_NO_ADAPTER_ADDRESS = 154, // a bind reason
    MSG_REG_REQUEST_FAILED = 155,
    MSG_REG_TIMED_OUT = 156,
    MSG_REG_REFUSED = 157,
    MSG_REG_ANSWER_TOO_LONG = 158,
    MSG_TEXT_NOT_STORABLE = 170,   // %1 field name, %2 code page
    MSG_TWO_ANSWERS = 171,         // tooltip and accessible description of a marked row
    MSG_TWO_ANSWERS_STATUS = 172,  // %1 MAC
    MSG_TWO_ANSWERS_CONFIRM = 173, // %1 MAC
    MSG_TABLE_FULL = 174,

    // A settings file that cannot be used.
    MSG_SETTINGS_SET_ASIDE = 190,  // %1 reason, %2 where the file was kept
    MSG_SETTINGS_UNUSABLE = 191,   // %1 the file, %2 reason
    STR_SETTINGS_NOT_A_FILE = 192, // reasons
    STR_SETTINGS_NOT_READABLE = 193,
    STR_SETTINGS_NOT_INI = 194,

    // The activity part of the status line.
    STR_ACTIVITY = 200,   // its accessible name when it says nothing
    MSG_SEARCHING = 201,  // %1 family, %2 adapter address
    STR_NO_ADAPTER = 202, // %2 of MSG_SEARCHING without an adapter
    MSG_ONE_UNIT = 203,
    MSG_UNITS = 204,              // %1 count
    MSG_NO_ANSWER = 205,          // %1 adapter, %2 port
    MSG_WAITING_FOR_UNIT = 206,   // %1 MAC, %2 seconds left
    MSG_LOOKING_AGAIN = 207,      // %1 MAC
    MSG_SAVE_CONFIRMED = 208,     // %1 MAC
    MSG_SAVE_NOT_FOUND = 209,     // %1 MAC
    MSG_SAVE_NOT_TAKEN = 210,     // %1 MAC, %2 field names
    MSG_PASSWORD_CONFIRMED = 211, // %1 MAC

    // The device list's context menu and filter.
    STR_COPY_MAC = 212,
    STR_COPY_IP = 213,
    STR_COPY_ROWS = 214,
    STR_SORT_BY = 215,
    STR_ARRIVAL_ORDER = 216,
    STR_FILTER_HINT = 217, // placeholder of the filter field
    MSG_ARP_FLUSH_NOT_PERMITTED = 218,
    STR_EXPORT_SHOWN = 219, // the list's menu
    STR_EXPORT_ALL = 220,
    STR_EXPORT_TITLE = 221, // the save dialog
    STR_EXPORT_CSV = 222,   // its file types
    STR_EXPORT_JSON = 223,
    MSG_EXPORTED = 224,      // %1 count, %2 file
    MSG_EXPORT_FAILED = 225, // %1 file, %2 reason
    STR_COPY_DIAGNOSTICS = 226,
    MSG_DIAGNOSTICS_COPIED = 227,
    MSG_HINT_USED_BY_UNIT = 228, // %1 address
    MSG_HINT_USED_BY_PC = 229,   // %1 address
    MSG_HINT_MASK = 230,         // %1 mask
    MSG_HINT_GATEWAY = 231,      // %1 gateway, %2 address, %3 mask

    // The save log and its viewer.
    STR_SAVE_LOG_MENU = 232,
    STR_SAVE_LOG_TITLE = 233,   // the viewer's title and the name of its entries
    STR_LOG_ANOTHER_SAVE = 234, // a result in the viewer
    STR_SAVE_LOG_EMPTY = 235,
    STR_SAVE_LOG_EXPORT = 236, // buttons
    STR_SAVE_LOG_CLOSE = 237,
    STR_SAVE_LOG_EXPORT_TITLE = 238,  // the save dialog
    STR_SAVE_LOG_JSONL = 239,         // its file type besides CSV
    MSG_SAVE_LOG_EXPORTED = 240,      // %1 count, %2 file
    MSG_SAVE_LOG_EXPORT_FAILED = 241, // %1 file, %2 reason
    MSG_SAVE_LOG_NOT_WRITTEN = 242,   // %1 file, %2 reason
    MSG_SAVE_LOG_NOT_READ = 243,      // %1 file, %2 reason
    STR_LOG_CONFIRMED = 244,          // results in the viewer
    STR_LOG_NO_ANSWER = 245,
    STR_LOG_NOT_TAKEN = 246, // %1 field names
    STR_LOG_FAMILY_CHANGED = 247,
    STR_LOG_WINDOW_CLOSED = 248,
    STR_LOG_CHANGED = 249, // a secret field that changed
    // The chosen adapter while the machine's adapters change.
    MSG_ADAPTER_GONE = 250,       // %1 adapter name, %2 the address the sockets are bound to
    MSG_ADAPTER_NO_ADDRESS = 251, // %1 adapter name, %2 the address the sockets are bound to
    // Values a unit cannot hold, refused before anything is sent; %1 is the field's name.
    MSG_MASK_NOT_CONTIGUOUS = 252,     // %2 mask
    MSG_ADDRESS_RESERVED = 253,        // %2 address
    MSG_ADDRESS_IS_NETWORK = 254,      // %2 address, %3 mask
    MSG_ADDRESS_IS_BROADCAST = 255,    // %2 address, %3 mask
    MSG_GATEWAY_OUTSIDE_CONFIRM = 256, // %2 gateway, %3 address, %4 mask (a yes/no question)
    MSG_TEXT_HAS_NUL = 257,            //
    MSG_RELAY_ADDRESS_MALFORMED = 258, // %2 the text
    // A save log that is not a file, and a long one in the viewer.
    MSG_SAVE_LOG_SET_ASIDE = 260,   // %1 reason, %2 where the old one was kept
    MSG_SAVE_LOG_UNUSABLE = 261,    // %1 file, %2 reason
    STR_SAVE_LOG_READING = 262,     // the viewer while it reads
    MSG_SAVE_LOG_NEWEST_ONLY = 263, // %1 count, %2 the folder of the log
    // Answers from a MAC no single unit can own (all zeros, broadcast, multicast).
    MSG_ODD_MAC = 270,         // tooltip and accessible description of a marked row
    MSG_ODD_MAC_CONFIRM = 271, // %1 MAC
    // First start: no adapter has an IPv4 address to search on.
    MSG_NO_IPV4_ADAPTER = 272,
    // Answers the kernel dropped during a search (a full receive buffer).
    MSG_REPLIES_LOST = 280, // %1 how many, %2 family button text
    // Commissioning: a plan for several units, refused or asked about before anything is sent;
    // %1 is the field's name.
    MSG_PLAN_PATTERN_UNKNOWN = 300,         // %2 the placeholder
    MSG_PLAN_PATTERN_UNCLOSED = 301,        // %2 the placeholder
    MSG_PLAN_TEXT_TOO_LONG = 302,           // %2 text, %3 its bytes, %4 the field's limit
    MSG_PLAN_FIELD_NOT_IN_FAMILY = 303,     //
    MSG_PLAN_FIELD_OFF_WHILE_DHCP = 304,    //
    MSG_PLAN_FIELD_OFF_IN_SERVER = 305,     //
    MSG_PLAN_VALUE_REFUSED = 306,           // %2 the value
    MSG_PLAN_ADDRESS_BEYOND_END = 307,      // %2 first address, %3 step
    MSG_PLAN_ADDRESS_DUPLICATE = 308,       // %2 address, %3 the other unit's MAC
    MSG_PLAN_ADDRESS_USED_BY_UNIT = 309,    // %2 address
    MSG_PLAN_ADDRESS_USED_BY_PC = 310,      // %2 address
    MSG_PLAN_ADDRESS_OUTSIDE_ADAPTER = 311, // %2 address, %3 adapter address, %4 its mask
    MSG_PLAN_RECORD_INCOMPLETE = 312,       // the stored answer is shorter than the family's
    STR_LOG_UNCHANGED = 313,                // results of a commissioning's units that got nothing
    STR_LOG_WRONG_PASSWORD = 314,
    STR_LOG_CANCELLED = 315,
    // Addresses the device list flags: tooltip and accessible description of a row.
    MSG_ADDRESS_SHARED = 320,         // %1 address
    MSG_ADDRESS_IS_PC = 321,          // %1 address
    MSG_ADDRESS_OUTSIDE_SUBNET = 322, // %1 address, %2 adapter address, %3 its mask
    MSG_ADDRESS_CONFLICTS = 323,      // %1 how many (after the unit count in the status line)
    MSG_ONE_ADDRESS_CONFLICT = 324,   //
    STR_FLAGGED_ONLY = 325,           // list menu: show only the rows with a warning
    // The window's "Configure selected units" dialog: several units of one family at once.
    STR_COMMISSION_MENU = 330,           // list menu and window command
    STR_COMMISSION_TITLE = 331,          // %1 how many units, %2 the family
    STR_COMMISSION_FIRST_IP = 332,       //
    STR_COMMISSION_STEP = 333,           //
    STR_COMMISSION_ORDER = 334,          //
    STR_COMMISSION_ORDER_LIST = 335,     //
    STR_COMMISSION_ORDER_MAC = 336,      //
    STR_COMMISSION_NETMASK = 337,        //
    STR_COMMISSION_GATEWAY = 338,        //
    STR_COMMISSION_DHCP = 339,           //
    STR_COMMISSION_ON = 340,             //
    STR_COMMISSION_OFF = 341,            //
    STR_COMMISSION_RELAY1 = 342,         //
    STR_COMMISSION_PORT = 343,           //
    STR_COMMISSION_MODE = 344,           //
    STR_COMMISSION_RELAY2 = 345,         //
    STR_COMMISSION_NAME = 346,           //
    STR_COMMISSION_PASSWORD = 347,       //
    STR_COMMISSION_SET_HINT = 348,       // %1 the field: what its check box does
    STR_COMMISSION_PREVIEW = 349,        //
    STR_COMMISSION_COL_MAC = 350,        //
    STR_COMMISSION_COL_CHANGES = 351,    //
    STR_COMMISSION_COL_PROBLEMS = 352,   //
    STR_COMMISSION_COL_STATE = 353,      //
    STR_COMMISSION_APPLY = 354,          //
    STR_COMMISSION_STOP = 355,           //
    STR_COMMISSION_CLOSE = 356,          //
    STR_COMMISSION_SAVE_REPORT = 357,    //
    STR_COMMISSION_SITE = 358,           //
    STR_COMMISSION_OPEN_REPORT = 359,    //
    MSG_COMMISSION_WARNINGS = 360,       // %1 the warnings, one a line
    MSG_COMMISSION_REFUSED = 361,        // %1 how many units
    STR_COMMISSION_WAITING = 362,        // the states, in CommissionState order
    STR_COMMISSION_SENT = 363,           //
    STR_COMMISSION_CONFIRMED = 364,      //
    STR_COMMISSION_NOT_CONFIRMED = 365,  //
    STR_COMMISSION_WRONG_PASSWORD = 366, //
    STR_COMMISSION_UNCHANGED = 367,      //
    STR_COMMISSION_NOT_SENT = 368,       //
    MSG_COMMISSION_PROGRESS = 369,       // %1 units with a result, %2 all
    MSG_COMMISSION_CANCELLED = 370,      // %1 the MACs already sent to, %2 how many not sent
    MSG_COMMISSION_DONE = 371, // %1 confirmed, %2 unchanged, %3 not confirmed, %4 wrong password, %5 not sent
    MSG_COMMISSION_REPORT_SAVED = 372,  // %1 the file
    MSG_COMMISSION_REPORT_FAILED = 373, // %1 the file, %2 why
    STR_COMMISSION_REPORT_TITLE = 374,  //
    STR_COMMISSION_TIME = 375,          //
    STR_COMMISSION_ADAPTER = 376,       //
    STR_COMMISSION_FAMILY = 377,        //
    STR_COMMISSION_CHANGED = 378,       // a secret's change in the report
    STR_COMMISSION_HTML_FILTER = 379,   //
    // Comparing the list with a saved one
    STR_COMPARE_SAVED = 380,      // list menu
    STR_COMPARE_FILTER = 381,     // file dialog filter
    MSG_COMPARE_NEW = 382,        // a row's note
    MSG_COMPARE_CHANGED = 383,    // a row's note; %1 the fields, one "field: old -> new" per line
    STR_COMPARE_NO_VALUE = 384,   // a field a unit did not have
    MSG_COMPARE_FAILED = 385,     // %1 the file, %2 what is wrong
    STR_MISSING_TITLE = 386,      //
    STR_MISSING_HEADING = 387,    // %1 how many, %2 saved units of the family, %3 family
    MSG_COMPARE_DONE = 388,       // status; %1 file, %2 new, %3 missing, %4 changed
    MSG_INV_EMPTY = 389,          //
    MSG_INV_SYNTAX = 390,         // %1 line, %2 column
    MSG_INV_NOT_LIST = 391,       // %1 line
    MSG_INV_NOT_TEXT = 392,       // %1 line, %2 field
    MSG_INV_NO_KEY = 393,         // %1 line, %2 "family" or "mac"
    MSG_INV_BAD_VALUE = 394,      // %1 line, %2 text, %3 "family" or "mac"
    MSG_INV_TWICE = 395,          // %1 line, %2 MAC
    MSG_INV_CELL_COUNT = 396,     // %1 line
    MSG_INV_UNCLOSED_QUOTE = 397, // %1 line
    STR_MISSING_LIST = 398,       // the missing list's accessible name
    MSG_INV_TOO_LONG = 399,       // %1 the limit in MiB
};

} // namespace orv
