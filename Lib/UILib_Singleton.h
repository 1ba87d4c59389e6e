// The interface libraries' single objects. Each is built in static storage on first
// use and destroyed by UILib_DestroySingletons, newest first, which the interface's
// stop calls before the UI allocator goes: their texts and tables live on that
// allocator, and a destructor run at process exit would free into a deleted one.
#pragma once

#include <new>

typedef void (*UILib_Destroyer)();

// Keeps a destroyer for UILib_DestroySingletons (at most 32 live objects).
void UILib_RegisterSingleton(UILib_Destroyer destroyer);
// Destroys every live object, newest first; the next Get builds a fresh one.
void UILib_DestroySingletons();

template <class T>
class UILib_Singleton {
public:
    static T& Get() {
        if (!s_object) {
            s_object = new (s_storage) T();
            UILib_RegisterSingleton(&Destroy);
        }
        return *s_object;
    }
    static bool Exists() { return s_object != nullptr; }

private:
    static void Destroy() {
        T* object = s_object;
        s_object = nullptr;
        if (object) object->~T();
    }

    alignas(T) static unsigned char s_storage[sizeof(T)];
    static T* s_object;
};

template <class T>
alignas(T) unsigned char UILib_Singleton<T>::s_storage[sizeof(T)];
template <class T>
T* UILib_Singleton<T>::s_object = nullptr;
