// The background set-up of fontconfig: FcInit on a thread, joined before the first use.
#include "platform/linux/fontconfig_loading.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

namespace fontconfig {
namespace {

pthread_t worker;
bool started = false, running = false;

void* Load(void*) {
    FcInit();
    return nullptr;
}

} // namespace

void StartLoading() {
    if (!started) {
        started = true;
        // A thread that cannot start leaves the set-up to the first use.
        running = pthread_create(&worker, nullptr, Load, nullptr) == 0;
    }
}

void WaitUntilLoaded() {
    if (running) {
        running = false;
        pthread_join(worker, nullptr);
    }
}

} // namespace fontconfig
