#pragma once

#include "support/bancos_teste.h"

#include "app/pasta_dados.h"

#include <QMap>
#include <QSize>

namespace orvex::teste {

// A small catalogue for the product screens (descriptions in upper case, as
// shops keep them; "—" is a missing value):
//
//   code ref    descricao                 marca       similar stock min
//   1    T-100  CABO USB 2M               MULTILASER  CB01    10    2
//   2    T-200  CABO DE FORCA             FORTREK     ""      0     1   (grey)
//   3    X-300  ADAPTADOR USB CABO CURTO  MULTILASER  CB01    1     2   (maroon)
//   4    TX-10  MOUSE OPTICO USB          —           —       5     0
//   5    A-1    PARAFUSO 5" INOX          GERDAU      PF      -3    0
//   6    Z-9    CABO USB-C                MULTILASER  CB01    4     0   deleted
//   7    —      CAIXA DE SOM 100% BASS    JBL         —       2     0
//   8    T_300  TOMADA 10A                PIAL        —       7.9   0
//
// Product 1 has stock in branches 2 (3) and 1 (7); `sistema` names the free
// fields "Cor" and "Tamanho".
void cadastraProdutos(const Banco &banco);

// A picture file's bytes (PNG) of the given size.
QByteArray imagemPng(QSize tamanho);

// The data folder in memory, failing on cue; it records what was fetched
// and puts the copies in a folder of its own.
class ArquivosEmMemoria final : public PastaDados
{
public:
    QMap<QString, QByteArray> arquivos; // "subpasta/arquivo" → bytes
    bool falhaLeitura = false;
    bool falhaGravacao = false;
    QStringList baixados; // "subpasta/arquivo" asked for by baixa()
    QTemporaryDir copias;

    std::optional<QString> leTexto(const QString &subpasta, const QString &arquivo) override;
    bool gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto) override;
    std::optional<QString> baixa(const QString &subpasta, const QString &arquivo) override;
};

} // namespace orvex::teste
