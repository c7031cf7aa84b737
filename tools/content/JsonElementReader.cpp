#include "tools/content/JsonElementReader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace guide {

namespace {

using rapidjson::SizeType;
using rapidjson::Value;
using Pool = rapidjson::MemoryPoolAllocator<>;

// Builds one value from reader events with the public value API.
// Builds values without recursion, so no nesting of the file can exhaust the stack.
class ValueBuilder {
public:
    explicit ValueBuilder(Pool& pool) : pool_(pool) {}

    bool Building() const { return !frames_.empty(); }

    // Each of these returns true when the value that the first event began is complete.
    bool Put(Value&& value) {
        if (frames_.empty()) {
            result_ = std::move(value);
            return true;
        }
        Frame& top = frames_.back();
        if (top.Container.IsArray()) {
            top.Container.PushBack(value, pool_);
        } else {
            top.Container.AddMember(top.Key, value, pool_);
        }
        return false;
    }
    void Start(bool object) {
        frames_.push_back({Value(object ? rapidjson::kObjectType : rapidjson::kArrayType), {}});
    }
    bool End() {
        Value container = std::move(frames_.back().Container);
        frames_.pop_back();
        return Put(std::move(container));
    }
    void Key(const char* text, SizeType length) { frames_.back().Key.SetString(text, length, pool_); }

    Value& Result() { return result_; }

private:
    struct Frame {
        Value Container;
        Value Key;
    };
    Pool& pool_;
    std::vector<Frame> frames_;
    Value result_;
};

class RootHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, RootHandler> {
public:
    RootHandler(const std::set<std::string>& lists, const JsonElementReader::Handlers& handlers,
                JsonElementReader::Result& result)
        : lists_(lists), handlers_(handlers), result_(result), builder_(pool_) {}

    bool Null() { return Scalar(Value()); }
    bool Bool(bool b) { return Scalar(Value(b)); }
    bool Int(int i) { return Scalar(Value(i)); }
    bool Uint(unsigned u) { return Scalar(Value(u)); }
    bool Int64(int64_t i) { return Scalar(Value(i)); }
    bool Uint64(uint64_t u) { return Scalar(Value(u)); }
    bool Double(double d) { return Scalar(Value(d)); }
    bool String(const char* text, SizeType length, bool) { return Scalar(Value(text, length, pool_)); }

    bool StartObject() { return StartContainer(true); }
    bool StartArray() { return StartContainer(false); }
    bool Key(const char* text, SizeType length, bool) {
        if (builder_.Building()) {
            builder_.Key(text, length);
        } else {
            key_.assign(text, length); // a key of the root object
        }
        return true;
    }
    bool EndObject(SizeType) { return EndContainer(); }
    bool EndArray(SizeType) { return EndContainer(); }

private:
    enum class Place { BeforeRoot, InRoot, InList, Done };

    bool Scalar(Value&& value) {
        if (builder_.Building()) {
            if (builder_.Put(std::move(value))) {
                Complete();
            }
            return true;
        }
        if (place_ == Place::BeforeRoot) {
            result_.RootIsObject = false;
        }
        builder_.Put(std::move(value)); // a whole value: a root field, a list element or a bare root
        Complete();
        return true;
    }

    bool StartContainer(bool object) {
        if (!builder_.Building()) {
            if (place_ == Place::BeforeRoot && object) {
                place_ = Place::InRoot;
                return true;
            }
            if (place_ == Place::InRoot && !object && lists_.contains(key_)) {
                place_ = Place::InList;
                return true;
            }
            if (place_ == Place::BeforeRoot) {
                result_.RootIsObject = false;
            }
        }
        builder_.Start(object);
        return true;
    }

    bool EndContainer() {
        if (builder_.Building()) {
            if (builder_.End()) {
                Complete();
            }
            return true;
        }
        if (place_ == Place::InList) {
            place_ = Place::InRoot;
            if (handlers_.ListEnd) {
                handlers_.ListEnd(key_);
            }
        } else {
            place_ = Place::Done;
        }
        return true;
    }

    // The value the builder holds is complete: hand it over and let its memory go.
    void Complete() {
        Value& value = builder_.Result();
        if (place_ == Place::InList) {
            if (handlers_.Element) {
                handlers_.Element(key_, value);
            }
        } else if (handlers_.Field) {
            handlers_.Field(place_ == Place::BeforeRoot ? std::string() : key_, value);
        }
        value.SetNull();
        pool_.Clear();
    }

    const std::set<std::string>& lists_;
    const JsonElementReader::Handlers& handlers_;
    JsonElementReader::Result& result_;
    Pool pool_;
    ValueBuilder builder_;
    Place place_ = Place::BeforeRoot;
    std::string key_;
};

// Where the strict UTF-8 prefix of bytes ends: the first byte that cannot start or continue a
// character there (overlong forms, surrogates and code points past U+10FFFF included). A
// character cut off by the end is left for the next call, through `cut`.
size_t ValidUtf8(const unsigned char* bytes, size_t size, size_t& cut) {
    cut = 0;
    size_t i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time: most of a content file.
        if (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t length;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        for (size_t k = 1; k < length; ++k) {
            if (i + k == size) {
                cut = size - i;
                return size;
            }
            const unsigned char c = bytes[i + k];
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) {
                return i;
            }
        }
        i += length;
    }
    return size;
}

// A file read in large pieces, like rapidjson's FileReadStream, that checks the bytes for
// strict UTF-8 as they arrive: far faster than the reader's check of every string. At a bad
// byte the stream ends, so the reader stops there, and InvalidAt() tells where it was.
class CheckedFileStream {
public:
    typedef char Ch;

    CheckedFileStream(std::FILE* file, size_t bufferSize) : file_(file), buffer_(bufferSize + 4) { Fill(); }

    Ch Peek() const { return *current_; }
    Ch Take() {
        Ch c = *current_;
        if (current_ < last_) {
            ++current_;
        } else if (!end_) {
            Fill();
        }
        return c;
    }
    size_t Tell() const { return count_ + static_cast<size_t>(current_ - start_); }
    bool Invalid() const { return invalid_; }
    size_t InvalidAt() const { return invalidAt_; }

    void Put(Ch) {}
    void Flush() {}
    Ch* PutBegin() { return nullptr; }
    size_t PutEnd(Ch*) { return 0; }
    const Ch* Peek4() const { return current_ + 4 <= last_ ? current_ : nullptr; }

private:
    void Fill() {
        count_ += read_;
        // The start of a character cut off by the last piece comes first.
        std::memmove(buffer_.data(), buffer_.data() + carryFrom_, carry_);
        const size_t capacity = buffer_.size() - 4 - carry_;
        const size_t got = std::fread(buffer_.data() + carry_, 1, capacity, file_);
        size_t total = carry_ + got;
        const bool atEnd = got < capacity;
        size_t cut = 0;
        size_t valid = ValidUtf8(reinterpret_cast<const unsigned char*>(buffer_.data()), total, cut);
        if (valid < total || (atEnd && cut > 0)) {
            invalid_ = true;
            invalidAt_ = count_ + (valid < total ? valid : total - cut);
            total = invalidAt_ - count_;
            end_ = true;
        } else {
            end_ = atEnd;
        }
        // The cut-off character is handed out with the next piece.
        const size_t handOut = end_ ? total : total - cut;
        carryFrom_ = handOut;
        carry_ = end_ ? 0 : cut;
        read_ = handOut;
        start_ = current_ = buffer_.data();
        if (end_ || handOut == 0) {
            buffer_[handOut] = '\0';
            last_ = buffer_.data() + handOut;
            end_ = true;
        } else {
            last_ = buffer_.data() + handOut - 1;
        }
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    char* start_ = nullptr;
    char* current_ = nullptr;
    char* last_ = nullptr;
    size_t read_ = 0;
    size_t count_ = 0;
    size_t carry_ = 0, carryFrom_ = 0;
    bool end_ = false;
    bool invalid_ = false;
    size_t invalidAt_ = 0;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// "line 3, column 7" of a byte offset, counted again from the start of the file.
std::string Position(const std::filesystem::path& file, size_t offset) {
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    size_t line = 1, column = 1;
    for (size_t i = 0; in && i < offset; ++i) {
        int c = std::fgetc(in.get());
        if (c == EOF) {
            break;
        }
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

JsonElementReader::Result JsonElementReader::Read(const std::filesystem::path& file,
                                                  const std::set<std::string>& lists,
                                                  const Handlers& handlers) {
    Result result;
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        result.Error = "cannot read the file";
        return result;
    }
    CheckedFileStream stream(in.get(), 256 * 1024);
    RootHandler handler(lists, handlers, result);
    rapidjson::Reader reader;
    // The iterative form keeps the reader itself off the call stack whatever the nesting.
    rapidjson::ParseResult parsed =
        reader.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(stream, handler);
    if (stream.Invalid()) {
        result.Error = "invalid UTF-8 at " + Position(file, stream.InvalidAt());
    } else if (parsed.IsError()) {
        result.Error = "parse error at " + Position(file, parsed.Offset()) + ": " +
                       rapidjson::GetParseError_En(parsed.Code());
    }
    return result;
}

} // namespace guide
