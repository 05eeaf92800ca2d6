#pragma once

#include <memory>

// The one instance of a platform layer that tests may swap for its twin: made by the factory on
// first use, replaced (and the old one deleted) by replaceSharedInstance.
template<typename Layer>
std::unique_ptr<Layer> &sharedInstanceSlot()
{
    static std::unique_ptr<Layer> slot;
    return slot;
}

template<typename Layer, typename Factory>
Layer &sharedInstance(Factory makeDefault)
{
    auto &slot = sharedInstanceSlot<Layer>();
    if (!slot)
        slot = makeDefault();
    return *slot;
}

template<typename Layer>
void replaceSharedInstance(std::unique_ptr<Layer> instance)
{
    sharedInstanceSlot<Layer>() = std::move(instance);
}
