// One lazily created, never deleted instance per derived type.
#pragma once

#include <new>

template <typename T> class Singleton {
  public:
    // A failed allocation is stored as null, so the next call tries again.
    static T* Instance() {
        if (!instance) {
            instance = new (std::nothrow) T();
        }
        return instance;
    }

    virtual ~Singleton() = default;

  protected:
    Singleton() = default;

  private:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static inline T* instance = nullptr;
};
