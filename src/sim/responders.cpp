/*
 * One fixed table maps each request code to its responder and its command-table row. A lookup
 * succeeds only when the request's L is one that row accepts.
 */
#include "sim/responders.h"

namespace qor::sim {

void ResponderTable::add(std::uint8_t code, Responder respond) {
    // Each code has one slot, so registering a code again replaces the earlier responder.
    ResponderEntry& e = entries_[code];
    e.respond = respond;
    // The row is looked up when the code is added; without a row, accepts() refuses every length.
    e.row = protocol::FindCommandRow(code);
}

const ResponderEntry* ResponderTable::find(std::uint8_t code, std::uint16_t length) const noexcept {
    const ResponderEntry& e = entries_[code];
    // A missing responder, a missing row and an unaccepted L all give nullptr.
    return e.accepts(length) ? &e : nullptr;
}

const ResponderTable& ModuleResponders() {
    // Built once, on first use; C++ initialises a function-local static only once, even with
    // concurrent first calls.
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

}  // namespace qor::sim
