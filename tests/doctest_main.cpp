// doctest's own main for the portable tests: it runs every test case linked in, takes
// doctest's command line (--test-case=..., --subcase=..., --success, --help) and exits
// non-zero if any check failed.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>
