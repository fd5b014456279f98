#pragma once

#include "data/catalogo.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <utility>

namespace orvex {

class ArquivosDados;
class Banco;

// Which documents of the period a list of NFC-e shows.
enum class SituacaoNfce { Canceladas, Enviadas, NaoEnviadas, Todas };

// The NFC-e manager's filter: the issue dates, the situation and part of
// the recipient's name.
struct FiltroNfce {
    QDate inicio, fim;
    SituacaoNfce situacao = SituacaoNfce::Todas;
    QString nome;

    // The condition over `nfce` (its columns prefixed by `prefixo`, e.g.
    // "nfce.") and its bound values; the name is only ever a bound value.
    std::pair<QString, QVariantList> condicao(const QString &prefixo = {}) const;
};

// Each payment method's total over the documents of a filter.
QList<TotalForma> totais_por_forma(const Banco &loja, const FiltroNfce &filtro, QString *erro = nullptr);

// "formas.txt": the period's totals by payment method, as the accountant gets it.
QStringList relatorio_formas(const QDate &inicio, const QDate &fim, const QList<TotalForma> &totais);

// What goes to the accountant for a period.
struct PacoteContabilidade {
    QString zip;    // "xml_temp/XML_NFCe_<CNPJ>_<start>_<end>.zip" of the working folder
    QString formas; // "formas.txt" of the working folder
    int documentos = 0;
};

// The accountant's delivery: "formas.txt" written, and the XML of every
// document of the filter that was authorised and neither cancelled nor
// denied copied from the data folder and packed into one ZIP; the copies are
// removed once packed. Nothing when a file could not be read or written.
std::optional<PacoteContabilidade> pacote_contabilidade(const Banco &loja, ArquivosDados &arquivos,
                                                        const QString &pastaDados, const QString &pastaTrabalho,
                                                        const FiltroNfce &filtro, QString *erro);

} // namespace orvex
