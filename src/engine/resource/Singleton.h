#pragma once
// The one-instance bookkeeping of the engine's managers: the constructor claims the slot, the
// destructor frees it, and the accessors read it.
#include "Orv/Exception.h"

namespace Orv {

template <class T> void claimSingleton(T*& slot, T* self, const char* className) {
    if (slot)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, String("a ") + className + " exists already",
                   className);
    slot = self;
}

template <class T> void releaseSingleton(T*& slot, const T* self) {
    if (slot == self)
        slot = nullptr;
}

template <class T> T& singletonRef(T* slot, const char* className) {
    if (!slot)
        ORV_EXCEPT(Exception::ERR_INVALID_STATE, String("no ") + className + " exists",
                   String(className) + "::getSingleton");
    return *slot;
}

} // namespace Orv
