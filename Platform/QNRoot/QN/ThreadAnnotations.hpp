#pragma once

// Clang thread-safety analysis attributes. They document which lock guards which member and are checked
// when the code is built with clang (-Wthread-safety); under other compilers they expand to nothing.

#if defined(__clang__)
#define QN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QN_THREAD_ANNOTATION(x)
#endif

#define QN_CAPABILITY(x) QN_THREAD_ANNOTATION(capability(x))
#define QN_SCOPED_CAPABILITY QN_THREAD_ANNOTATION(scoped_lockable)
#define QN_GUARDED_BY(x) QN_THREAD_ANNOTATION(guarded_by(x))
#define QN_PT_GUARDED_BY(x) QN_THREAD_ANNOTATION(pt_guarded_by(x))
#define QN_ACQUIRED_BEFORE(...) QN_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define QN_ACQUIRED_AFTER(...) QN_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define QN_REQUIRES(...) QN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define QN_ACQUIRE(...) QN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define QN_RELEASE(...) QN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define QN_TRY_ACQUIRE(...) QN_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define QN_EXCLUDES(...) QN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define QN_RETURN_CAPABILITY(x) QN_THREAD_ANNOTATION(lock_returned(x))
#define QN_NO_THREAD_SAFETY_ANALYSIS QN_THREAD_ANNOTATION(no_thread_safety_analysis)
