// What the disk alone allows a split: writes SIZE_MB megabytes from memory
// into pieces of PIECE_KIB KiB in the current folder, each made whole as the
// program makes its pieces (buffers of 256 KiB, the write-back started every
// megabyte, the piece flushed and renamed on a thread of its own while the
// next is written, the folder flushed beside the next piece's flush), with
// nothing read and nothing scanned. bench/run.sh times it beside the program.
//
// usage: floor SIZE_MB PIECE_KIB
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr long bufferBytes = 1 << 18;
constexpr long writeBackStep = 1 << 20;

void require(bool ok, const std::string& what) {
    if (!ok) {
        std::perror(what.c_str());
        std::exit(1);
    }
}

void syncFolder() {
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
    require(folder >= 0 && ::fsync(folder) == 0 && ::close(folder) == 0, "folder");
}

class Floor {
public:
    Floor(long total, long piece) : total(total), piece(piece), buffer(bufferBytes, 'x') {
        for (size_t k = 63; k < buffer.size(); k += 64) {
            buffer[k] = '\n';
        }
    }

    void run() {
        for (int k = 0; written < total; ++k) {
            const std::string name = "piece" + std::to_string(k) + ".gpx";
            const int file = writePiece(name + ".part");
            join(completing);
            completing = std::thread([this, file, name] { complete(file, name); });
        }
        join(completing);
        join(folder);
    }

private:
    int writePiece(const std::string& part) {
        const int file = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        require(file >= 0, part);
        long inPiece = 0;
        long notWrittenBack = 0;
        while (inPiece < piece && written < total) {
            const long n = std::min({bufferBytes, piece - inPiece, total - written});
            require(::write(file, buffer.data(), static_cast<size_t>(n)) == n, part);
            inPiece += n;
            written += n;
            notWrittenBack += n;
            if (notWrittenBack >= writeBackStep) {
                ::sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
                notWrittenBack = 0;
            }
        }
        return file;
    }

    void complete(int file, const std::string& name) {
        require(::fsync(file) == 0 && ::close(file) == 0, name);
        join(folder);
        require(::rename((name + ".part").c_str(), name.c_str()) == 0, name);
        folder = std::thread(syncFolder);
    }

    static void join(std::thread& thread) {
        if (thread.joinable()) {
            thread.join();
        }
    }

    const long total;
    const long piece;
    std::vector<char> buffer;
    long written = 0;
    std::thread completing;
    std::thread folder;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atol(argv[1]) <= 0 || std::atol(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: floor SIZE_MB PIECE_KIB\n");
        return 2;
    }
    Floor(std::atol(argv[1]) << 20, std::atol(argv[2]) << 10).run();
    return 0;
}
