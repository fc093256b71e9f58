// A JSON object that keeps its keys in the order they were inserted (QJsonObject sorts
// them): the command line's output and snapshot.json list values in the window's order.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <memory>
#include <vector>

#include "common/value_description.h"

namespace qor::common {

class OrderedJson {
  public:
    // Appends `key`, or replaces its value where it is already there.
    OrderedJson& insert(const QString& key, const QJsonValue& value);
    OrderedJson& insert(const QString& key, const OrderedJson& object);
    // Each value under its key, numbers as numbers and texts as strings.
    OrderedJson& insert(std::span<const ShownValue> values);

    bool contains(const QString& key) const;
    bool isEmpty() const { return members_.empty(); }

    // One line without spaces, or indented by four spaces a level as QJsonDocument does.
    QByteArray compact() const;
    QByteArray indented() const;

  private:
    struct Member {
        QString key;
        QJsonValue value;
        std::shared_ptr<const OrderedJson> object;  // set instead of `value`
    };
    void write(QByteArray& out, bool indent, int level) const;
    std::vector<Member> members_;
};

QJsonValue JsonOf(const Shown& value);

}  // namespace qor::common
