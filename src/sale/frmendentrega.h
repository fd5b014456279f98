#pragma once

#include <QStringList>

#include <optional>

class QWidget;

namespace orvex {

// "Endereço de Entrega": the delivery address of a stored sale (address,
// district, city, note, in that order) as the operator corrects it; nothing
// when they leave without saving.
std::optional<QStringList> edita_endereco_entrega(const QStringList &atual, QWidget *pai = nullptr);

} // namespace orvex
