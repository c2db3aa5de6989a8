// WindowInputListener's default hooks: every event is ignored.
#include "Orv/RenderTarget.h"

namespace Orv {

WindowInputListener::~WindowInputListener() = default;

void WindowInputListener::mouseMoved(double, double) {}

void WindowInputListener::mouseButton(int, bool, double, double) {}

void WindowInputListener::mouseWheel(double) {}

void WindowInputListener::keyPressed(int) {}

} // namespace Orv
