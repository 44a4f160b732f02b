#pragma once
// The ways the program hands work from one of its threads to another: Qt's
// queued call to a thread's event loop, and Qt's thread pool. Everything the
// handing thread wrote before is visible to the call, as both sides pass a
// lock of Qt's (the receiving event queue's, the pool's). Those locks are
// inside Qt, which the distribution does not build with ThreadSanitizer:
// the sanitizer is told of the hand-over here (a release before it, an
// acquire before the call runs or is dropped), and nowhere else. Each call
// is its own hand-over: the threads that post calls, and the calls that ran
// before, gain no order from it.

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <functional>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define REZ_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define REZ_THREAD_SANITIZER 1
#endif
#endif

#ifdef REZ_THREAD_SANITIZER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace shell {

namespace queued_call {

inline void Released([[maybe_unused]] const void* handOver)
{
#ifdef REZ_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(handOver));
#endif
}

inline void Acquired([[maybe_unused]] const void* handOver)
{
#ifdef REZ_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(handOver));
#endif
}

// The call as it travels; the hand-over is marked at the parcel's own
// address, so each call is a hand-over of its own. Qt moves it into the
// event it posts: the move is the last write of the posting side, so the
// release goes there, at the new place. The call is taken over before it
// runs; after it ran, it is handed on to whichever side lets go of it last
// (Qt counts the references), and that side takes it over before the
// members go (after the destructor's body). The moved-from parcel the
// posting side drops takes over only what that side itself released.
template <typename Call>
class Parcel {
public:
    explicit Parcel(Call call) : call_(std::move(call)) {}
    Parcel(Parcel&& other) noexcept : call_(std::move(other.call_)) { Released(this); }
    Parcel(const Parcel& other) : call_(other.call_) { Released(this); }
    Parcel& operator=(const Parcel&) = delete;
    Parcel& operator=(Parcel&&) = delete;
    ~Parcel() { Acquired(this); }

    void operator()()
    {
        Acquired(this);
        call_();
        Released(this);
    }

private:
    Call call_;
};

} // namespace queued_call

// Runs `call` on `receiver`'s thread, from its event loop; dropped, unrun,
// when the receiver goes first.
template <typename Call>
void PostQueuedCall(QObject* receiver, Call call)
{
    QMetaObject::invokeMethod(receiver, queued_call::Parcel<Call>(std::move(call)), Qt::QueuedConnection);
}

// Runs `call` on a thread of Qt's global thread pool.
template <typename Call>
void StartOnThreadPool(Call call)
{
    QThreadPool::globalInstance()->start(std::function<void()>(queued_call::Parcel<Call>(std::move(call))));
}

} // namespace shell
