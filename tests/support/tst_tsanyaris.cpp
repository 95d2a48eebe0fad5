#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <thread>

// Races on purpose: a thread writes a buffer of ours while the main thread copies it
// into a QByteArray, so that the read happens inside Qt's code. ThreadSanitizer must
// report it under the suppressions that the threaded tests run with; a suppression
// that hid it would hide the same fault in the panel's own code.
static char buffer[64];

int main()
{
    std::thread writer([] {
        for (char &c : buffer)
            c = 'x';
    });
    // A sleep orders nothing for ThreadSanitizer: the copy below stays unordered with
    // the writes, however late it comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const QByteArray copy(buffer, sizeof buffer);
    writer.join();
    std::printf("copied %d bytes\n", int(copy.size()));
    return 0;
}
