/*
 * Renders reported check steps as a JUnit XML document and as a one-line JSON object. Both share
 * FailureMessage, so they carry the same failure wording. Each writer takes the steps in order and
 * derives its overall counts or pass flag from each step's passed field.
 */
#include "service/check_report.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QXmlStreamWriter>
#include <algorithm>

#include "common/ordered_json.h"
#include "common/tr.h"

namespace qor::service {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Joins expected and measured through one translated template, then appends the reason through a
// second template only when the reason is not empty.
std::string FailureMessage(const ReportedStep& step) {
    const QString message =
        common::Tr(QOR_TEXT("cli", "期望 %1，实测 %2"), {Q(step.expected), Q(step.measured)});
    if (step.reason.empty()) return message.toStdString();
    return common::Tr(QOR_TEXT("cli", "%1：%2"), {message, Q(step.reason)}).toStdString();
}

QByteArray JUnitXml(const std::string& title, const std::vector<ReportedStep>& steps) {
    // This one count goes into `failures` on both testsuites and testsuite, with steps.size() as
    // `tests` on both.
    const auto failures =
        std::count_if(steps.begin(), steps.end(), [](const ReportedStep& s) { return !s.passed; });
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("testsuites"));
    w.writeAttribute(QStringLiteral("tests"), QString::number(steps.size()));
    w.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    w.writeStartElement(QStringLiteral("testsuite"));
    w.writeAttribute(QStringLiteral("name"), Q(title));
    w.writeAttribute(QStringLiteral("tests"), QString::number(steps.size()));
    w.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    // errors is always written as 0; every step that did not pass is reported as a failure
    // instead.
    w.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    for (const ReportedStep& step : steps) {
        w.writeStartElement(QStringLiteral("testcase"));
        w.writeAttribute(QStringLiteral("classname"), QLatin1String(kJUnitClassName));
        w.writeAttribute(QStringLiteral("name"), Q(step.name));
        if (!step.passed) {
            w.writeStartElement(QStringLiteral("failure"));
            // The same message goes into both the failure's attribute and its text content.
            w.writeAttribute(QStringLiteral("message"), Q(FailureMessage(step)));
            w.writeCharacters(Q(FailureMessage(step)));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

QByteArray CheckJson(const std::string& title, const std::vector<ReportedStep>& steps) {
    QJsonArray each;
    // With no steps, the overall passed stays true.
    bool passed = true;
    for (const ReportedStep& step : steps) {
        passed = passed && step.passed;
        each.append(QJsonObject{{QStringLiteral("name"), Q(step.name)},
                                {QStringLiteral("expected"), Q(step.expected)},
                                {QStringLiteral("measured"), Q(step.measured)},
                                {QStringLiteral("passed"), step.passed},
                                {QStringLiteral("reason"), Q(step.reason)}});
    }
    // Keys are inserted as title, passed, steps, and compact() gives the single line the header
    // promises.
    common::OrderedJson o;
    o.insert(QStringLiteral("title"), Q(title));
    o.insert(QStringLiteral("passed"), passed);
    o.insert(QStringLiteral("steps"), each);
    return o.compact();
}

}  // namespace qor::service
