// The App object outside the program's global: what its construction leaves set.
#include "app/app.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

App theApp;

namespace {

// Built over memory full of other bytes, as a stack or heap App would be, not the zeroed global's.
TEST(App, StartsWithNoCopiesDrawnWhereverItIsBuilt) {
    alignas(App) unsigned char storage[sizeof(App)];
    std::memset(storage, 0xA5, sizeof(storage));
    App* app = new (storage) App;
    EXPECT_EQ(app->renderedCopies, 0);
    app->~App();
}

} // namespace
