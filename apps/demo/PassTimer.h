#pragma once
#include "Orv/MovableObjectManualRender.h"

#include <chrono>

/// Stands in as a label set's render hook, forwards to the label renderer's and adds up the time
/// spent there: the label render pass of the frame.
class PassTimer : public Orv::MovableObjectManualRender {
public:
    /// `inner` is not owned and outlives the timer's use.
    explicit PassTimer(Orv::MovableObjectManualRender* inner) : mInner(inner) {}

    void manualRender(Orv::MovableObject* object, Orv::Camera* camera,
                      Orv::SceneManager* sceneManager) override {
        auto start = std::chrono::steady_clock::now();
        mInner->manualRender(object, camera, sceneManager);
        mSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    /// Seconds since the last call.
    double take() {
        double s = mSeconds;
        mSeconds = 0;
        return s;
    }

private:
    Orv::MovableObjectManualRender* mInner;
    double mSeconds = 0;
};
