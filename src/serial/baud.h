// Baud rates given as text: typed into the port dialog or remembered in ParaSeting.ini.
#pragma once

#include <QStringView>
#include <QtGlobal>

namespace qor::serial {

inline constexpr qint32 kDefaultBaud = 9600;

// The two places a baud text comes from read it by different rules.
enum class BaudText {
    // The port dialog's text: a positive decimal number, blanks around it allowed.
    Typed,
    // The `baudrate` value of ParaSeting.ini, read as every integer of a private-profile
    // file is (common::ParseInteger: decimal or hex with "0x"/"$", an optional sign, nothing
    // after the digits); the number is taken as it stands, zero and negative ones too.
    Stored,
};

// The baud rate the text names under `rule`; kDefaultBaud when the rule refuses the text.
qint32 BaudFromText(QStringView text, BaudText rule);

}  // namespace qor::serial
