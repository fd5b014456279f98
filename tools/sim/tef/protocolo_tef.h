#pragma once

// The wire of the TEF stand-in: one JSON object per line over a local TCP
// connection. The terminal's side sends {"op": ...}, the stand-in answers
// with {"ev": ...}. Both sides read and write responses through these helpers.
#include "payments/tef_cliente.h"

#include <QByteArray>
#include <QJsonObject>

namespace orvex::sim {

QJsonObject json_resposta(const RespostaTef &resposta);
RespostaTef resposta_json(const QJsonObject &objeto);
QJsonObject json_campo(const CampoTef &campo);
CampoTef campo_json(const QJsonObject &objeto);

// One line of the wire: the object in compact JSON and a line feed.
QByteArray linha_json(const QJsonObject &objeto);

// Takes every whole line out of `buffer` as an object; malformed lines are skipped.
QList<QJsonObject> le_linhas(QByteArray &buffer);

} // namespace orvex::sim
