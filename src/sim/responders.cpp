#include "sim/responders.h"

namespace qor::sim {

void ResponderTable::add(std::uint8_t code, std::initializer_list<std::uint16_t> lengths,
                         Responder respond) {
    ResponderEntry& e = entries_[code];
    e.respond = respond;
    e.lengths = {};
    std::size_t i = 0;
    for (std::uint16_t l : lengths)
        if (i < e.lengths.size()) e.lengths[i++] = l;
}

const ResponderEntry* ResponderTable::find(std::uint8_t code, std::uint16_t length) const noexcept {
    const ResponderEntry& e = entries_[code];
    return e.accepts(length) ? &e : nullptr;
}

const ResponderTable& ModuleResponders() {
    static const ResponderTable table = [] {
        ResponderTable t;
        RegisterLinkResponders(t);
        RegisterTelemetryResponders(t);
        RegisterBmsResponders(t);
        RegisterDeviceResponders(t);
        RegisterSerialResponders(t);
        RegisterRecordResponders(t);
        return t;
    }();
    return table;
}

Reply Single(std::uint8_t code, std::vector<std::uint8_t> payload) {
    Reply r;
    r.frames.push_back(Answer{code, 0, std::move(payload)});
    return r;
}

PayloadWriter& PayloadWriter::u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
}

PayloadWriter& PayloadWriter::u16(std::uint16_t v) {
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    return *this;
}

PayloadWriter& PayloadWriter::u32(std::uint32_t v) {
    for (int b = 0; b < 4; ++b) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
    return *this;
}

PayloadWriter& PayloadWriter::zeros(std::size_t n) {
    bytes_.insert(bytes_.end(), n, 0);
    return *this;
}

std::uint16_t ReadU16(const std::vector<std::uint8_t>& p, std::size_t at) noexcept {
    if (at + 2 > p.size()) return 0;
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

std::uint32_t ReadU32(const std::vector<std::uint8_t>& p, std::size_t at) noexcept {
    if (at + 4 > p.size()) return 0;
    return static_cast<std::uint32_t>(p[at]) | (static_cast<std::uint32_t>(p[at + 1]) << 8) |
           (static_cast<std::uint32_t>(p[at + 2]) << 16) |
           (static_cast<std::uint32_t>(p[at + 3]) << 24);
}

}  // namespace qor::sim
