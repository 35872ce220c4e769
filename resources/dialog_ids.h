// Ids of the dialogs, of their controls, and of the client window's two child windows.
#pragma once

#include <cstdint>

// Push buttons every dialog shares.
enum : uint32_t {
    DID_OK = 1,
    DID_CANCEL = 2,
    IDC_HELP = 390, // shows the dialog's help panel; never reaches the dialog procedure
};

// Children of the client window.
enum : uint32_t {
    ID_DISPLAY = 302,
    ID_DISPLAY_SCROLLBAR = 303,  // beside the display, owned by it
    ID_DISPLAY_HSCROLLBAR = 304, // below the display while a line is wider, owned by it
    ID_ENTRY = 305,
    ID_STATUS_LINE = 306, // between the display and the command line
    ID_HEX_DISPLAY = 307, // the hex view, in the display's place while it is shown
};

// Logfile Settings.
enum : uint32_t {
    DLG_LOGFILE_SETTINGS = 100,
    IDC_LOG_FILENAME = 101,
    IDC_LOG_ENABLE = 102,
    IDC_LOG_FILENAME_LABEL = 105,
    IDC_LOG_OVERWRITE = DID_OK, // reads "OK" unless pressing it opens the log
    IDC_LOG_APPEND = 106,
    IDC_LOG_CANCEL = DID_CANCEL,
};

// Presentation Parameters.
enum : uint32_t {
    DLG_PRESENTATION = 200,
    IDC_PRES_DISPLAY_LABEL = 201,
    IDC_PRES_DISPLAY_SIZE = 342,
    IDC_PRES_PRINT_LABEL = 203,
    IDC_PRES_PRINT_SIZE = 204,
};

// Terminal Settings.
enum : uint32_t {
    DLG_TERMINAL_SETTINGS = 310,
    IDC_TERM_PORT = 311,
    IDC_TERM_BITRATE = 318,
    IDC_TERM_DATABITS_GROUP = 256,
    IDC_TERM_DATABITS_8 = 315,
    IDC_TERM_DATABITS_7 = 314,
    IDC_TERM_PARITY_GROUP = 257,
    IDC_TERM_PARITY_NONE = 316,
    IDC_TERM_PARITY_EVEN = 317,
};

// Program Function Keys.
enum : uint32_t {
    DLG_FUNCTION_KEYS = 399,
    IDC_FKEY_HEADING = 264,
    IDC_FKEY_ENTER_HEADING = 268,
    IDC_FKEY_TEXT_BASE = 343,  // + key (1..12): entry field
    IDC_FKEY_ENTER_BASE = 355, // + key: "Enter" check box
    IDC_FKEY_LABEL_BASE = 449, // + key: "Fn:" label
    IDC_FKEY_LEVEL_GROUP = 393,
    IDC_FKEY_LEVEL_NONE = 394, // radio buttons 394..397: levels 0..3
    IDC_FKEY_LEVEL_SHIFT = 395,
    IDC_FKEY_LEVEL_CTRL = 396,
    IDC_FKEY_LEVEL_ALT = 397,
};

// Configure H Files.
enum : uint32_t {
    DLG_HEADER_FILES = 329,
    IDC_HF_ENABLE = 398,
    IDC_HF_PARSER_GROUP = 405,
    IDC_HF_LISTING = 412,
    IDC_HF_BUILTIN = 413,
    IDC_HF_INTSIZE_GROUP = 404,
    IDC_HF_INT2 = 410,
    IDC_HF_INT4 = 411,
    IDC_HF_MAKE_COMMAND_LABEL = 406,
    IDC_HF_MAKE_COMMAND = 403,
    IDC_HF_MAKE_OUTPUT_LABEL = 408,
    IDC_HF_MAKE_OUTPUT = 409,
    IDC_HF_OK = DID_OK,
    IDC_HF_APPLY = 334,
    IDC_HF_CANCEL = DID_CANCEL,
    IDC_HF_HELP = IDC_HELP,
};

// Struct Tagnames.
enum : uint32_t {
    DLG_STRUCT_LIST = 339,
    IDC_STRUCT_LIST = 340,
    IDC_STRUCT_OK = DID_OK,
    IDC_STRUCT_VIEW = 107,
    IDC_STRUCT_CANCEL = DID_CANCEL,
};

// Printer Setup.
enum : uint32_t {
    DLG_PRINTER_SETUP = 110,
    IDC_QUEUE_LIST = 111,
    IDC_QUEUE_PROMPT = 260,
};

// Print.
enum : uint32_t {
    DLG_PRINT = 112,
    IDC_PRINT_STATUS = 113,
    IDC_PRINT_OK = DID_OK,
    IDC_PRINT_CANCEL = DID_CANCEL,
};

// Zelvon Heuristics.
enum : uint32_t {
    DLG_HEURISTICS = 462,
    IDC_HEUR_COM_TIMEOUT_LABEL = 466,
    IDC_HEUR_COM_TIMEOUT = 463,
    IDC_HEUR_COM_SPECIAL_LABEL = 467,
    IDC_HEUR_COM_SPECIAL_TIMEOUT = 464,
    IDC_HEUR_BUFFER_LABEL = 468,
    IDC_HEUR_BUFFER_LENGTH = 465,
    IDC_HEUR_DELIMITERS_LABEL = 470,
    IDC_HEUR_DELIMITERS = 469,
    IDC_HEUR_MIN_COMMAND_LABEL = 471,
    IDC_HEUR_MIN_COMMAND = 343,
};

// Preferences: the settings kept beside the record, one labelled choice each.
enum : uint32_t {
    DLG_PREFERENCES = 480,
    IDC_PREF_DIALECT_LABEL = 481,
    IDC_PREF_DUMP_DIALECT = 482,
    IDC_PREF_PROMPT_HINT = 483,
    IDC_PREF_REOPEN_LABEL = 490,
    IDC_PREF_REOPEN = 491,
    IDC_PREF_TIMES_LABEL = 492,
    IDC_PREF_TIMES = 493,
    IDC_PREF_ESCAPES_LABEL = 494,
    IDC_PREF_ESCAPES = 495,
    IDC_PREF_ENCODING_LABEL = 496,
    IDC_PREF_ENCODING = 497,
    IDC_PREF_LONG_LINES_LABEL = 498,
    IDC_PREF_LONG_LINES = 499,
    IDC_PREF_RETURN_LABEL = 500,
    IDC_PREF_RETURN = 501,
    IDC_PREF_STATUS_LINE_LABEL = 520,
    IDC_PREF_STATUS_LINE = 521,
};

// SysRq: the key to send after a break.
enum : uint32_t {
    DLG_SYSRQ = 500,
    IDC_SYSRQ_PROMPT = 501,
    IDC_SYSRQ_KEY = 502,
};
