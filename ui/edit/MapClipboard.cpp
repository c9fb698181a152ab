/*
 * Writes map records to the system clipboard as JSON and reads them back. Put offers the same
 * bytes under the program's own type and as plain text; Take prefers the former, falls back to the
 * latter and refuses content without records.
 */
#include "ui/edit/MapClipboard.h"

#include "interchange/JsonForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace clipboard {

void Put(const TMapLists& records, int32_t variant)
{
    // One record a line: readable where it is pasted as text.
    const std::string json = interchange::JsonText(records, variant, true);
    const QByteArray bytes = QByteArray::fromStdString(json);
    auto* data = new QMimeData;
    data->setData(kMimeType, bytes);
    data->setText(QString::fromUtf8(bytes));
    // The clipboard takes ownership of data, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

bool Take(TMapLists& records, QString& problem)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QByteArray bytes;
    if (data && data->hasFormat(kMimeType))
        bytes = data->data(kMimeType);
    else if (data && data->hasText())
        bytes = data->text().toUtf8();
    if (bytes.trimmed().isEmpty()) {
        problem = "the clipboard holds no map records";
        return false;
    }
    // Needed by ReadJson but not handed on: the caller does not learn which variant the records
    // came from.
    int32_t variant = 0;
    interchange::TJsonError error;
    if (!interchange::ReadJson(bytes.constData(), size_t(bytes.size()), records, variant, error)) {
        problem = "the clipboard holds no map in the JSON form of tessera-map (" + QString::fromStdString(error.Text())
            + ")";
        return false;
    }
    // 3D objects alone do not count as records; they need a template with them.
    if (records.listTemplates.empty() && records.listKeysites.empty() && records.listAirbases.empty()
        && records.listSAMs.empty()) {
        problem = "the map on the clipboard holds no records";
        return false;
    }
    return true;
}

} // namespace clipboard
