/*
 * Checks each CLAP call's thread against the host's thread-check extension, in builds that enable
 * the checks. attach takes the extension once; mainThread, audioThread and audioThreadIfActive
 * then ask the host, and on a wrong thread fail prints the call's name to stderr and aborts.
 */
#include "ClapThreadCheck.h"

#if QUELLMAR_CLAP_THREAD_CHECKS

#include <cstdio>
#include <cstdlib>

void ClapThreadCheck::attach (const clap_host_t* h) noexcept
{
    host = h;
    check = static_cast<const clap_host_thread_check_t*> (host->get_extension (host, CLAP_EXT_THREAD_CHECK));

    // A host may hand out the extension with a function missing: then there is nothing to ask.
    if (check != nullptr && (check->is_main_thread == nullptr || check->is_audio_thread == nullptr))
        check = nullptr;
}

void ClapThreadCheck::mainThread (const char* call) const noexcept
{
    if (check != nullptr && ! check->is_main_thread (host))
        fail (call, "the main thread");
}

void ClapThreadCheck::audioThread (const char* call) const noexcept
{
    if (check != nullptr && ! check->is_audio_thread (host))
        fail (call, "an audio thread");
}

// The caller says whether the plug-in is active; while it is inactive, the call belongs on the
// main thread.
void ClapThreadCheck::audioThreadIfActive (bool active, const char* call) const noexcept
{
    if (active)
        audioThread (call);
    else
        mainThread (call);
}

void ClapThreadCheck::fail (const char* call, const char* expected) const noexcept
{
    std::fprintf (stderr, "Quellmar CLAP: %s called off %s\n", call, expected);
    std::abort();
}

#endif
