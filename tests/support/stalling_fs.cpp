// The stalling filesystem over libfuse's low-level API. A stalled call is a request kept unanswered:
// the serving thread goes on with the others, and answers it on release or on the kernel's interrupt.
#include "tests/support/stalling_fs.h"

// The FUSE header reads this to choose its API level, so it has to stand before the include.
#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testx {

namespace {

// All that is needed to answer a call later. The open's info is a copy, because libfuse's own is
// gone once the handler returns.
struct Waiting {
    fuse_req_t req;
    bool isOpen;
    fuse_file_info info; // an open's
    std::size_t file;    // a read's
    std::size_t size;
    off_t offset;
};

} // namespace

// State shared by the serving thread and the test's threads. Mount fills files before the thread
// starts and they are only read afterwards; waiting, stalledEver, released and opens change under
// the lock while it serves.
struct StallingFs::Impl {
    std::vector<StallingFile> files;
    std::string folder, error;
    fuse_session* session = nullptr;
    bool mounted = false;
    // A pipe that ends Serve: the destructor writes to [1], the loop polls [0]. -1 marks an end
    // that was never opened.
    int wake[2] = {-1, -1};
    std::thread server;

    // Recursive: an interrupt that came before the call was put aside is answered from within.
    mutable std::recursive_mutex lock;
    std::vector<Waiting> waiting;
    int stalledEver = 0;
    // Never set back, so calls that come after a release no longer stall.
    bool released = false;
    std::vector<std::size_t> opens; // per file

    const StallingFile* FileOf(fuse_ino_t ino) const {
        // Inode 1 is the root folder, so files[0] is inode 2. Null stands for the root and for
        // numbers beyond the files.
        return ino >= 2 && ino - 2 < files.size() ? &files[ino - 2] : nullptr;
    }

    // Answers as if the file stopped at end: with end 4, a read of 8 bytes at offset 1 gets 3, and
    // one at or past 4 gets none, which is end of file.
    void ReplyRead(fuse_req_t req, const StallingFile& file, std::size_t size, off_t offset,
                   std::size_t end) {
        const std::size_t from = std::min(static_cast<std::size_t>(offset), end);
        fuse_reply_buf(req, file.bytes.data() + from, std::min(size, end - from));
    }

    void Answer(const Waiting& w) {
        if (w.isOpen) {
            fuse_reply_open(w.req, &w.info);
        } else {
            const StallingFile& file = files[w.file];
            // A released read gets up to the file's real end, no longer held to before.
            ReplyRead(w.req, file, w.size, w.offset, file.bytes.size());
        }
    }

    // The call is put in the list before the interrupt handler is set, because libfuse runs that
    // handler at once for a request already interrupted, and it must find the call there.
    void Stall(const Waiting& w) {
        std::lock_guard<std::recursive_mutex> hold(lock);
        waiting.push_back(w);
        ++stalledEver;
        fuse_req_interrupt_func(w.req, Interrupted, this);
    }

    static void Interrupted(fuse_req_t req, void* data) {
        Impl* self = static_cast<Impl*>(data);
        std::lock_guard<std::recursive_mutex> hold(self->lock);
        auto it = std::find_if(self->waiting.begin(), self->waiting.end(),
                               [req](const Waiting& w) { return w.req == req; });
        // Not found means that Release has answered already. A request may be answered once only,
        // as the reply frees it, so whoever takes it from waiting under the lock is the one to
        // reply.
        if (it != self->waiting.end()) {
            self->waiting.erase(it);
            fuse_reply_err(req, EINTR);
        }
    }

    void Release() {
        std::lock_guard<std::recursive_mutex> hold(lock);
        // Set under the lock that Open and Read hold for their test, so a call is either in
        // waiting and answered here or sees the flag and goes straight on.
        released = true;
        for (const Waiting& w : waiting) {
            Answer(w);
        }
        waiting.clear();
    }

    // A loop of its own in place of libfuse's, so that the wake pipe can end it. The handlers run
    // on this thread one after another; one that stalls returns without a reply, and the next
    // request is served.
    void Serve() {
        // Starts with no memory: libfuse allocates it at the first receive and uses it again, and
        // it is freed after the loop.
        fuse_buf buffer = {};
        const int fd = fuse_session_fd(session);
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) {
                break;
            }
            const int got = fuse_session_receive_buf(session, &buffer);
            if (got == -EINTR || got == -EAGAIN) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            fuse_session_process_buf(session, &buffer);
        }
        std::free(buffer.mem);
    }
};

namespace {

StallingFs::Impl* Self(fuse_req_t req) {
    return static_cast<StallingFs::Impl*>(fuse_req_userdata(req));
}

// A null file means the root folder. The size is the full one even for a file whose reads stall
// early.
struct stat AttributesOf(fuse_ino_t ino, const StallingFile* file) {
    struct stat st = {};
    st.st_ino = ino;
    if (file) {
        st.st_mode = S_IFREG | 0644;
        st.st_nlink = 1;
        st.st_size = static_cast<off_t>(file->bytes.size());
    } else {
        st.st_mode = S_IFDIR | 0755;
        st.st_nlink = 2;
    }
    return st;
}

void Lookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
    StallingFs::Impl* self = Self(req);
    for (std::size_t i = 0; parent == FUSE_ROOT_ID && i < self->files.size(); ++i) {
        if (self->files[i].name == name) {
            // Zeroed timeouts keep the kernel from caching the name or attributes. The number i +
            // 2 is what FileOf turns back into an index.
            fuse_entry_param entry = {};
            entry.ino = i + 2;
            entry.attr = AttributesOf(entry.ino, &self->files[i]);
            fuse_reply_entry(req, &entry);
            return;
        }
    }
    fuse_reply_err(req, ENOENT);
}

void GetAttr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
    const StallingFile* file = Self(req)->FileOf(ino);
    if (!file && ino != FUSE_ROOT_ID) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    const struct stat st = AttributesOf(ino, file);
    fuse_reply_attr(req, &st, 0);
}

void Open(fuse_req_t req, fuse_ino_t ino, fuse_file_info* info) {
    StallingFs::Impl* self = Self(req);
    const StallingFile* file = self->FileOf(ino);
    if (!file) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    // Every read comes here as asked, so that a short one stays short and the stall is where it is set.
    info->direct_io = 1;
    {
        std::lock_guard<std::recursive_mutex> hold(self->lock);
        // Only opens of an AtOpen file before the release are counted. With before = 2 the counts
        // 0 and 1 pass, and the third open and those after it stall.
        if (file->stall == StallingFile::AtOpen && !self->released &&
            self->opens[ino - 2]++ >= file->before) {
            // The info is copied with direct_io already set, so the late reply carries it too.
            self->Stall({req, true, *info, 0, 0, 0});
            return;
        }
    }
    fuse_reply_open(req, info);
}

void Read(fuse_req_t req, fuse_ino_t ino, std::size_t size, off_t offset, fuse_file_info*) {
    StallingFs::Impl* self = Self(req);
    const StallingFile* file = self->FileOf(ino);
    if (!file) {
        fuse_reply_err(req, EISDIR);
        return;
    }
    std::size_t end = file->bytes.size();
    {
        std::lock_guard<std::recursive_mutex> hold(self->lock);
        if (file->stall == StallingFile::AtRead && !self->released) {
            // With before = 4, a read of 8 bytes at offset 0 is cut to 4 and the next, at 4,
            // stalls. With before equal to the file's size, the read that would report the end
            // stalls.
            if (static_cast<std::size_t>(offset) >= file->before) {
                self->Stall({req, false, {}, static_cast<std::size_t>(ino - 2), size, offset});
                return;
            }
            end = std::min(end, file->before);
        }
    }
    self->ReplyRead(req, *file, size, offset, end);
}

} // namespace

StallingFs::StallingFs() : impl(new Impl) {}

// The order matters: stalled callers are answered first, then the serving thread is joined, since
// it uses the session, and only then is the session unmounted and destroyed. The folder goes last,
// because rmdir fails on a mount point. Each step is guarded, as Mount may have stopped partway.
StallingFs::~StallingFs() {
    impl->Release();
    if (impl->server.joinable()) {
        const char byte = 0;
        (void)!write(impl->wake[1], &byte, 1);
        impl->server.join();
    }
    if (impl->session) {
        if (impl->mounted) {
            fuse_session_unmount(impl->session);
        }
        fuse_session_destroy(impl->session);
    }
    for (int fd : impl->wake) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (!impl->folder.empty()) {
        rmdir(impl->folder.c_str());
    }
}

// Call it once per object: a second success would assign over a running thread, which ends the
// process. On failure, what impl already holds is left to the destructor.
bool StallingFs::Mount(const std::vector<StallingFile>& files) {
    impl->files = files;
    impl->opens.assign(files.size(), 0);
    char folder[] = "/tmp/stalling-fs-XXXXXX";
    if (!mkdtemp(folder) || pipe(impl->wake) != 0) {
        impl->error = std::string("cannot make the mount folder: ") + std::strerror(errno);
        return false;
    }
    impl->folder = folder;
    // One table serves all instances; the handlers find theirs through the user data given to
    // fuse_session_new. Calls without a handler here are left to libfuse's defaults.
    static const fuse_lowlevel_ops ops = [] {
        fuse_lowlevel_ops o = {};
        o.lookup = Lookup;
        o.getattr = GetAttr;
        o.open = Open;
        o.read = Read;
        return o;
    }();
    char program[] = "stalling-fs";
    char* argv[] = {program, nullptr};
    fuse_args args = FUSE_ARGS_INIT(1, argv);
    impl->session = fuse_session_new(&args, &ops, sizeof ops, impl.get());
    fuse_opt_free_args(&args);
    if (!impl->session) {
        impl->error = "fuse_session_new failed";
        return false;
    }
    // Tested ahead of the mount so that the error names the device and the reason.
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        impl->error = std::string("/dev/fuse: ") + std::strerror(errno) +
                      " (the suite needs FUSE: a /dev/fuse it may open, and the right to mount)";
        return false;
    }
    if (fuse_session_mount(impl->session, folder) != 0) {
        impl->error = std::string("cannot mount FUSE on ") + folder + " (the suite needs the right to mount)";
        return false;
    }
    impl->mounted = true;
    // Started last, when all that the handlers use is in place.
    impl->server = std::thread([this] { impl->Serve(); });
    return true;
}

const std::string& StallingFs::Error() const {
    return impl->error;
}

const std::string& StallingFs::Path() const {
    return impl->folder;
}

int StallingFs::StalledNow() const {
    std::lock_guard<std::recursive_mutex> hold(impl->lock);
    return static_cast<int>(impl->waiting.size());
}

// Counts interrupted and released calls too, while StalledNow drops them.
int StallingFs::StalledEver() const {
    std::lock_guard<std::recursive_mutex> hold(impl->lock);
    return impl->stalledEver;
}

void StallingFs::Release() {
    impl->Release();
}

} // namespace testx
