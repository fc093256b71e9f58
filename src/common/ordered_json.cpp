/*
 * Builds JSON text by hand from a list of members kept in insertion order. Each member is either a
 * plain QJsonValue or a shared nested OrderedJson. Scalars and Qt objects or arrays go through
 * QJsonDocument, so their escaping matches Qt's. The member order and the layout come from
 * write(), which recurses into nested OrderedJson members one level deeper.
 */
#include "common/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qor::common {

namespace {

// A scalar as JSON text: Qt's own escaping, taken out of a one-element array.
QByteArray ScalarText(const QJsonValue& v) {
    // Qt serialises only objects and arrays, so the value is put in a one-element array. The
    // string a"b gives ["a\"b"], and dropping the first and last byte leaves "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// An object or array value: Qt's text, its lines moved in to `level`.
QByteArray NestedText(const QJsonValue& v, bool indent, int level) {
    const QJsonDocument doc =
        v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray());
    if (!indent) return doc.toJson(QJsonDocument::Compact);
    // Trimming drops the newline that ends Indented output. Each inner line is then shifted right
    // by four spaces per level, so the value's closing bracket lines up at 4*level like the
    // enclosing object's members.
    QByteArray text = doc.toJson(QJsonDocument::Indented).trimmed();
    text.replace("\n", "\n" + QByteArray(4 * level, ' '));
    return text;
}

}  // namespace

QJsonValue JsonOf(const Shown& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return QJsonValue(qint64{*n});
    return QJsonValue(QString::fromStdString(std::get<std::string>(value)));
}

OrderedJson& OrderedJson::insert(const QString& key, const QJsonValue& value) {
    for (Member& m : members_)
        if (m.key == key) {
            // Replacing in place keeps the key at its first position, and the object pointer is
            // cleared so write() uses the new value.
            m = {key, value, nullptr};
            return *this;
        }
    members_.push_back({key, value, nullptr});
    return *this;
}

OrderedJson& OrderedJson::insert(const QString& key, const OrderedJson& object) {
    // The object is copied here, so later changes to the argument do not reach this member.
    auto copy = std::make_shared<const OrderedJson>(object);
    for (Member& m : members_)
        if (m.key == key) {
            m = {key, {}, copy};
            return *this;
        }
    members_.push_back({key, {}, copy});
    return *this;
}

OrderedJson& OrderedJson::insert(std::span<const ShownValue> values) {
    for (const ShownValue& v : values)
        insert(QString::fromUtf8(v.key.data(), qsizetype(v.key.size())), JsonOf(v.value));
    return *this;
}

bool OrderedJson::contains(const QString& key) const {
    for (const Member& m : members_)
        if (m.key == key) return true;
    return false;
}

QByteArray OrderedJson::compact() const {
    QByteArray out;
    write(out, false, 0);
    return out;
}

QByteArray OrderedJson::indented() const {
    QByteArray out;
    write(out, true, 0);
    return out + '\n';
}

void OrderedJson::write(QByteArray& out, bool indent, int level) const {
    if (members_.empty()) {
        out += "{}";
        return;
    }
    // Members sit four spaces deeper than this object's closing brace: at level 0, keys start at
    // column 4 and the brace at column 0. Compact output has no spaces at all, as in
    // {"a":1,"b":{}}.
    const QByteArray inner(indent ? 4 * (level + 1) : 0, ' ');
    out += indent ? "{\n" : "{";
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const Member& m = members_[i];
        out += inner + ScalarText(QJsonValue(m.key)) + (indent ? ": " : ":");
        if (m.object)
            m.object->write(out, indent, level + 1);
        else if (m.value.isObject() || m.value.isArray())
            out += NestedText(m.value, indent, level + 1);
        else
            out += ScalarText(m.value);
        // No comma follows the last member.
        if (i + 1 < members_.size()) out += ',';
        if (indent) out += '\n';
    }
    out += QByteArray(indent ? 4 * level : 0, ' ') + '}';
}

}  // namespace qor::common
