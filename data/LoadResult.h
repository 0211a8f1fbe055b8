#pragma once

// Results of reading a setting file, a setting block or a step.
enum LoadResult {
    LOAD_OK = 0,
    LOAD_NOT_OUR_FILE = 1,
    LOAD_VERSION_ERROR = 2,
    LOAD_OTHER_MACHINE = 3,
};
