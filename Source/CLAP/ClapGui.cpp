/*
 * Bridges the host and the editor through a private ProcessorHost that holds the parameters the
 * embedded editor edits. Host values are pushed into it, and the editor's own value and gesture
 * changes come back as listener calls. tell turns those calls into Change records for the
 * callback. The listener is registered before the editor exists and removed after it is gone, so
 * gestures the editor sends during its lifetime reach the listener.
 */
#include "ClapGui.h"

using HostBridge::ProcessorHost;

ClapGui::ClapGui (const Values& hostValues, std::function<void (const Change&)> onChange)
    : onEditorChange (std::move (onChange))
{
    followHostValues (hostValues);
    parameters.getProcessor().addListener (this);
    embedded = std::make_unique<HostBridge::EmbeddedEditor> (parameters.getProcessor());
}

ClapGui::~ClapGui()
{
    // The editor goes first, while its last gesture end can still reach the host.
    embedded.reset();
    parameters.getProcessor().removeListener (this);
}

void ClapGui::followHostValues (const Values& hostValues)
{
    // Only width and enabled are copied; any other entries of the host's values are left out.
    for (auto p : { ProcessorHost::width, ProcessorHost::enabled })
        parameters.setParameter (p, hostValues[(size_t) p]);

    // Told as the host's own values: the listener below does not hand them back.
    parameters.sendPendingChanges();
}

bool ClapGui::setScale (double scale)
{
    if (! (scale > 0.0))
        return false;

    embedded->setScaleFactor ((float) scale);
    return true;
}

void ClapGui::getSize (uint32_t& width, uint32_t& height) const
{
    const auto size = embedded->getWindowSize();
    width = (uint32_t) size.getWidth();
    height = (uint32_t) size.getHeight();
}

bool ClapGui::setParent (unsigned long x11Window)
{
    return x11Window != 0 && embedded->attachTo ((void*) x11Window);
}

void ClapGui::setVisible (bool shouldBeVisible)
{
    embedded->setVisible (shouldBeVisible);
}

void ClapGui::idle()
{
    embedded->idle();
}

//==============================================================================
void ClapGui::tell (Change::Kind kind, int index, float plainValue)
{
    if (index < 0 || index >= ProcessorHost::numParameters || onEditorChange == nullptr)
        return;

    onEditorChange ({ kind, (ParameterRules::Parameter) index, plainValue });
}

void ClapGui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // Changes that arrive while the host's values are being sent are the host's own, so they are
    // not echoed back.
    if (parameters.isSendingHostChanges() || index < 0 || index >= ProcessorHost::numParameters)
        return;

    // The listener receives a 0-to-1 value; the host receives it converted to the parameter's
    // plain range.
    tell (Change::value, index, parameters.parameterOf ((ProcessorHost::Parameter) index).convertFrom0to1 (newValue));
}

void ClapGui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    tell (Change::gestureBegin, index, 0.0f);
}

void ClapGui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    tell (Change::gestureEnd, index, 0.0f);
}
