// Starting OLE, and the switch that makes it fail for the programs' failure paths.
#include "platform/ole/OleInit.h"
#include "tests/support/TestEnvironment.h"

#include <cstdlib>

TEST_F(IsolatedTest, AfxOleInitFailsOnlyWhenAskedTo) {
    unsetenv("ORVANTA_FAIL_OLE_INIT");
    EXPECT_TRUE(AfxOleInit());
    EXPECT_TRUE(AfxOleInit());
    struct Case {
        const char* pszValue;
        BOOL bResult;
    } cases[] = {{"1", FALSE}, {"yes", FALSE}, {"0", TRUE}, {"", TRUE}};
    for (const Case& c : cases) {
        setenv("ORVANTA_FAIL_OLE_INIT", c.pszValue, 1);
        EXPECT_EQ(AfxOleInit(), c.bResult) << c.pszValue;
    }
}
