/*
 * basic_file_streambuf uses one buffer for both directions and is in one mode at a time: a
 * non-null put area means writing, a non-null get area means reading. A write enters output mode,
 * first seeking the file back over unread input; a read or a seek leaves output mode, flushing
 * pending bytes. Blocks at least as large as the buffer bypass it through fread or fwrite. The
 * istream and ostream wrappers each own a buffer over the caller's FILE.
 */
#pragma once
// Byte streams over an open std::FILE that they do not own. The standard file buffer
// cannot be instantiated for unsigned char with libstdc++, so this small buffer moves
// blocks through fread/fwrite itself. Over a null file every read, write and seek fails.

#include <cstddef>
#include <cstdio>
#include <istream>
#include <ostream>
#include <streambuf>
#include <vector>

namespace trovix {

template <typename CharT> class basic_file_streambuf : public std::basic_streambuf<CharT> {
    static_assert(sizeof(CharT) == 1, "byte streams only");
    using base = std::basic_streambuf<CharT>;

public:
    using typename base::int_type;
    using typename base::off_type;
    using typename base::pos_type;
    using typename base::traits_type;

    static constexpr std::size_t default_buffer_size = 64 * 1024;

    // A buffer size of 0 falls back to the 64 KiB default.
    explicit basic_file_streambuf(std::FILE* file, std::size_t buffer_size = default_buffer_size)
        : file_(file), buffer_(buffer_size == 0 ? default_buffer_size : buffer_size)
    {
    }
    basic_file_streambuf(const basic_file_streambuf&) = delete;
    basic_file_streambuf& operator=(const basic_file_streambuf&) = delete;
    // Pending output reaches the file; whoever needs to know whether it did calls
    // pubsync() first.
    ~basic_file_streambuf() override { flush_output(); }

protected:
    int_type overflow(int_type ch) override
    {
        // flush_output leaves the put area empty but open, so the one character below always fits.
        if (file_ == nullptr || !enter_output() || !flush_output())
            return traits_type::eof();
        // An eof argument only flushes; not_eof reports success without storing anything.
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        *this->pptr() = traits_type::to_char_type(ch);
        this->pbump(1);
        return ch;
    }

    std::streamsize xsputn(const CharT* data, std::streamsize count) override
    {
        if (file_ == nullptr || count <= 0 || !enter_output())
            return 0;
        const auto room = static_cast<std::streamsize>(this->epptr() - this->pptr());
        if (count <= room) {
            traits_type::copy(this->pptr(), data, static_cast<std::size_t>(count));
            this->pbump(static_cast<int>(count));
            return count;
        }
        if (!flush_output())
            return 0;
        if (static_cast<std::size_t>(count) >= buffer_.size())
            return static_cast<std::streamsize>(
                std::fwrite(data, 1, static_cast<std::size_t>(count), file_));
        // With a 64 KiB buffer already holding 40000 bytes, a 30000-byte write exceeds the 25536
        // bytes left: the buffer is flushed and the 30000 bytes are copied into it, now empty.
        traits_type::copy(this->pptr(), data, static_cast<std::size_t>(count));
        this->pbump(static_cast<int>(count));
        return count;
    }

    int_type underflow() override
    {
        if (file_ == nullptr || !leave_output())
            return traits_type::eof();
        if (this->gptr() < this->egptr())
            return traits_type::to_int_type(*this->gptr());
        const std::size_t got = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        // Zero bytes read means end of file or an error; either one ends input.
        if (got == 0)
            return traits_type::eof();
        this->setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
        return traits_type::to_int_type(*this->gptr());
    }

    std::streamsize xsgetn(CharT* data, std::streamsize count) override
    {
        if (file_ == nullptr || count <= 0 || !leave_output())
            return 0;
        std::streamsize done = 0;
        const auto buffered = static_cast<std::streamsize>(this->egptr() - this->gptr());
        if (buffered > 0) {
            done = buffered < count ? buffered : count;
            traits_type::copy(data, this->gptr(), static_cast<std::size_t>(done));
            this->gbump(static_cast<int>(done));
        }
        if (done == count)
            return done;
        // Only the remainder is compared with the buffer size: with 64 KiB and 10 buffered bytes,
        // a 70000-byte read takes the 10, then fread fills the other 69990 directly.
        if (static_cast<std::size_t>(count - done) >= buffer_.size()) {
            // Large reads go straight into the caller's memory.
            return done + static_cast<std::streamsize>(std::fread(
                              data + done, 1, static_cast<std::size_t>(count - done), file_));
        }
        // Smaller remainders refill the buffer block by block through underflow until enough is
        // read or input ends; a short total is returned as is.
        while (done < count && !traits_type::eq_int_type(underflow(), traits_type::eof())) {
            const auto available = static_cast<std::streamsize>(this->egptr() - this->gptr());
            const std::streamsize take = available < count - done ? available : count - done;
            traits_type::copy(data + done, this->gptr(), static_cast<std::size_t>(take));
            this->gbump(static_cast<int>(take));
            done += take;
        }
        return done;
    }

    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode) override
    {
        const pos_type failed(off_type(-1));
        if (file_ == nullptr || !leave_output())
            return failed;
        if (direction == std::ios_base::cur && offset == 0) {
            // Telling the position keeps the buffered input.
            const off_t position = ::ftello(file_);
            return position < 0 ? failed
                                : pos_type(off_type(position) -
                                           static_cast<off_type>(this->egptr() - this->gptr()));
        }
        // A relative seek counts from the reader's position, so the unread bytes are taken off the
        // offset before the get area is dropped.
        if (direction == std::ios_base::cur)
            offset -= static_cast<off_type>(this->egptr() - this->gptr());
        const int whence = direction == std::ios_base::beg   ? SEEK_SET
                           : direction == std::ios_base::cur ? SEEK_CUR
                                                             : SEEK_END;
        // The get area is dropped before seeking, whether or not fseeko succeeds.
        this->setg(nullptr, nullptr, nullptr);
        if (::fseeko(file_, static_cast<off_t>(offset), whence) != 0)
            return failed;
        const off_t position = ::ftello(file_);
        return position < 0 ? failed : pos_type(off_type(position));
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        // Reading and writing share the FILE's one position, so the mode is not consulted.
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

    int sync() override
    {
        // The put area goes to the FILE first; fflush then passes on what the FILE itself has
        // buffered.
        if (file_ == nullptr || !flush_output() || std::fflush(file_) != 0)
            return -1;
        return 0;
    }

private:
    // Switches from reading to writing, giving back unread input to the file position.
    bool enter_output()
    {
        if (this->pbase() != nullptr)
            return true;
        // The FILE's position lies past the input read ahead into the buffer; stepping back by the
        // unread count makes the write land where reading stopped.
        if (this->gptr() < this->egptr() &&
            ::fseeko(file_, -static_cast<off_t>(this->egptr() - this->gptr()), SEEK_CUR) != 0)
            return false;
        this->setg(nullptr, nullptr, nullptr);
        this->setp(buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    // Writes what the put area holds; the put area stays ready for more.
    bool flush_output()
    {
        if (this->pbase() == nullptr)
            return true;
        const auto pending = static_cast<std::size_t>(this->pptr() - this->pbase());
        // A failed or partial fwrite still empties the put area; only the false result reports it.
        const bool written =
            pending == 0 || std::fwrite(this->pbase(), 1, pending, file_) == pending;
        this->setp(this->pbase(), this->epptr());
        return written;
    }

    // Writes what is pending and leaves output mode, before a read or a seek.
    bool leave_output()
    {
        const bool written = flush_output();
        // A null put area is what marks input mode for enter_output.
        this->setp(nullptr, nullptr);
        return written;
    }

    std::FILE* file_;
    std::vector<CharT> buffer_;
};

template <typename CharT> class basic_file_istream : public std::basic_istream<CharT> {
public:
    explicit basic_file_istream(std::FILE* file) : std::basic_istream<CharT>(nullptr), buffer_(file)
    {
        // The base is built before buffer_ exists, so it starts with no buffer and init attaches
        // buffer_ afterwards.
        this->init(&buffer_);
    }

private:
    basic_file_streambuf<CharT> buffer_;
};

template <typename CharT> class basic_file_ostream : public std::basic_ostream<CharT> {
public:
    explicit basic_file_ostream(std::FILE* file) : std::basic_ostream<CharT>(nullptr), buffer_(file)
    {
        // This follows the same order as the input stream: init attaches buffer_ once it is built.
        this->init(&buffer_);
    }

private:
    basic_file_streambuf<CharT> buffer_;
};

using byte_istream = basic_file_istream<unsigned char>;
using byte_ostream = basic_file_ostream<unsigned char>;
using file_istream = basic_file_istream<char>;
using file_ostream = basic_file_ostream<char>;

} // namespace trovix
