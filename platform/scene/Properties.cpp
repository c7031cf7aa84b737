/*
 * Reads one JSON object while noting which keys were asked for, so that Finish can report the
 * others. Problems end in Fail, which adds the file and element path.
 */
#include "platform/scene/Properties.h"

#include "platform/core/FailureText.h"
#include "platform/scene/TemplateError.h"

namespace platform {

// Only a reference to object is kept, so the JSON must outlive this reader.
Properties::Properties(const nlohmann::json& object, std::string file, std::string elementPath,
                       std::string what)
    : object_(object), file_(std::move(file)), elementPath_(std::move(elementPath)), what_(std::move(what)) {
    if (!object_.is_object()) {
        Fail(what_ + " must be a JSON object");
    }
}

void Properties::Accept(const std::string& key) {
    read_.insert(key);
}

const nlohmann::json* Properties::Raw(const std::string& key) {
    // Noted even when the key is absent; asking for it is what makes it known.
    read_.insert(key);
    auto it = object_.find(key);
    return it == object_.end() ? nullptr : &*it;
}

void Properties::Fail(const std::string& problem) const {
    throw TemplateError(file_, elementPath_, problem);
}

void Properties::Mismatch(const std::string& key, const PropertyError& e) const {
    // A Whole message stands alone; other forms are predicates that need the object and key in
    // front.
    Fail(e.GetForm() == PropertyError::Form::Whole ? e.what()
                                                   : FailureText(what_ + " property \"" + key + "\" ", e));
}

PicturePtr Properties::NoContext::Picture(const std::string&) {
    throw PropertyError("cannot hold a picture", PropertyError::Form::Predicate);
}

void Properties::NoContext::Link(const std::string&, LinkShape) {
    throw PropertyError("cannot hold a link", PropertyError::Form::Predicate);
}

// Call it after the last read or Accept; it throws at the first unknown key.
void Properties::Finish() const {
    for (const auto& [key, value] : object_.items()) {
        if (!read_.contains(key)) {
            Fail("unknown " + what_ + " property \"" + key + "\"");
        }
    }
}

} // namespace platform
