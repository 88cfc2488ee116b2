#pragma once

#include <clap/host.h>
#include <clap/ext/thread-check.h>

#ifndef QUELLMAR_CLAP_THREAD_CHECKS
 #ifdef NDEBUG
  #define QUELLMAR_CLAP_THREAD_CHECKS 0
 #else
  #define QUELLMAR_CLAP_THREAD_CHECKS 1
 #endif
#endif

/** The thread markings of the CLAP headers, checked against the host's `clap.thread-check`.

    Each entry point begins with the check its header marking asks for. In builds with the checks
    (debug builds, or QUELLMAR_CLAP_THREAD_CHECKS=1), a call on a thread the API does not allow
    ends the program with the call's name, so a host's or our own mistake shows where it happens.
    Without the host's extension, or in release builds, the checks cost nothing.
*/
class ClapThreadCheck final
{
public:
    /** Takes the host's extension; from `init` on, as the plug-in may not ask the host earlier. */
    void attach (const clap_host_t* host) noexcept;

    /** [main-thread] */
    void mainThread (const char* call) const noexcept;

    /** [audio-thread] */
    void audioThread (const char* call) const noexcept;

    /** [active ? audio-thread : main-thread] */
    void audioThreadIfActive (bool active, const char* call) const noexcept;

private:
    void fail (const char* call, const char* expected) const noexcept;

    const clap_host_t* host = nullptr;
    const clap_host_thread_check_t* check = nullptr;
};

#if ! QUELLMAR_CLAP_THREAD_CHECKS
inline void ClapThreadCheck::attach (const clap_host_t*) noexcept {}
inline void ClapThreadCheck::mainThread (const char*) const noexcept {}
inline void ClapThreadCheck::audioThread (const char*) const noexcept {}
inline void ClapThreadCheck::audioThreadIfActive (bool, const char*) const noexcept {}
#endif
