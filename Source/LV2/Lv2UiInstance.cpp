/*
 * A pure port client for an LV2 UI, built around a processor host that only holds the parameters
 * and the editor embedded on it. Host port events call portEvent, which sets the matching
 * parameter so the editor follows. The editor's own changes and drags come back through the
 * listener callbacks, and they go out through write and touch at the port index that layout gives.
 * The listener is added in the constructor and removed in the destructor. The host is told the
 * window size at construction and after every scale change.
 */
#include "Lv2UiInstance.h"

using HostBridge::ProcessorHost;

// The members are built in their declared order: messageLoop, then parameters, then embedded. That
// order lets embedded take parameters' processor here.
Lv2UiInstance::Lv2UiInstance (const Lv2Ports::Layout& layoutIn, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn,
                              void* parentWindow, const LV2UI_Resize* resizeIn, const LV2UI_Touch* touchIn, float scaleFactor)
    : embedded (parameters.getProcessor(), parentWindow, scaleFactor),
      layout (layoutIn),
      write (writeIn),
      controller (controllerIn),
      resize (resizeIn),
      touch (touchIn)
{
    // The listener is added only once embedded exists, and from here on every editor change
    // reaches write.
    parameters.getProcessor().addListener (this);
    // Tells the host the editor's size once at start, so the parent window can be sized to it.
    requestHostResize();
}

Lv2UiInstance::~Lv2UiInstance()
{
    // The destructor body runs before the members are destroyed, so the listener is gone while
    // parameters and embedded still exist.
    parameters.getProcessor().removeListener (this);
}

void Lv2UiInstance::portEvent (uint32_t portIndex, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    const auto role = Lv2Ports::roleAt (layout, portIndex);

    // Only format 0, the plain float protocol, carrying exactly one float for a control port is
    // taken. Atom events, wrong sizes and non-control ports are dropped.
    if (format != 0 || bufferSize != sizeof (float) || buffer == nullptr || ! Lv2Ports::isControl (role))
        return;

    // Every control role other than width is taken as the enabled parameter.
    const auto parameter = role == Lv2Ports::width ? ProcessorHost::width : ProcessorHost::enabled;
    // The editor follows at once. The host already holds this value: sent as a host change, it
    // does not come back to the host as the editor's.
    parameters.setParameter (parameter, *static_cast<const float*> (buffer));
    parameters.sendPendingChanges();
}

int Lv2UiInstance::idle()
{
    embedded.idle();
    // For the idle interface, 0 tells the host the UI is still open. This method never asks to
    // close.
    return 0;
}

void Lv2UiInstance::setScaleFactor (float scale)
{
    embedded.setScaleFactor (scale);
    // A new scale changes the window size, so the host is asked to resize again.
    requestHostResize();
}

void Lv2UiInstance::requestHostResize()
{
    // Both the resize feature and its function pointer are optional, so a host without them just
    // gets no size request.
    if (resize != nullptr && resize->ui_resize != nullptr)
    {
        const auto size = embedded.getWindowSize();
        resize->ui_resize (resize->handle, size.getWidth(), size.getHeight());
    }
}

// Parameter index (the processor's order) to the control port's index in this plug-in's layout.
uint32_t Lv2UiInstance::portOf (int parameterIndex) const noexcept
{
    // Any index other than width maps to the enabled port, so callers keep the index inside [0,
    // numParameters).
    return Lv2Ports::indexOf (layout, parameterIndex == ProcessorHost::width ? Lv2Ports::width : Lv2Ports::enabled);
}

//==============================================================================
void Lv2UiInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Changes the host itself sent are not echoed back. Indices outside the processor's parameters
    // are ignored.
    if (parameters.isSendingHostChanges() || parameterIndex < 0 || parameterIndex >= ProcessorHost::numParameters)
        return;

    // The listener gets a normalised 0..1 value, but LV2 control ports carry plain values, so it
    // is converted through the parameter's range.
    const auto plain = parameters.parameterOf ((ProcessorHost::Parameter) parameterIndex).convertFrom0to1 (newValue);
    // Format 0 writes one float to the control port.
    write (controller, portOf (parameterIndex), sizeof (float), 0, &plain);
}

void Lv2UiInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // The begin and end callbacks are the same apart from the flag. Each is a no-op when the host
    // offers no touch feature.
    if (touch != nullptr && touch->touch != nullptr && parameterIndex >= 0 && parameterIndex < ProcessorHost::numParameters)
        touch->touch (touch->handle, portOf (parameterIndex), true);
}

void Lv2UiInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (touch != nullptr && touch->touch != nullptr && parameterIndex >= 0 && parameterIndex < ProcessorHost::numParameters)
        touch->touch (touch->handle, portOf (parameterIndex), false);
}
