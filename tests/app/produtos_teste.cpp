/*
 * Fills a test database with eight products, stock in two branches for product 1 and the names of
 * the free fields; encodes a blank PNG of a given size; and keeps a data folder in memory. That
 * folder maps "subpasta/arquivo" to bytes, and two flags make its reads or writes fail. Each fetch
 * is recorded, and the fetched bytes are written as a real file into a temporary folder.
 */
#include "produtos_teste.h"

#include "support/arquivos_teste.h"

#include <QBuffer>
#include <QImage>

namespace orvex::teste {

// ASSERT_TRUE returns from this void function at the first failed insert, so the rows before it
// stay in the database.
void cadastraProdutos(const Banco &banco)
{
    struct Produto {
        int codigo;
        const char *ref;
        const char *descricao;
        const char *marca;
        const char *similar;
        double qtde;
        double minimo;
        bool apagado;
    };
    // A nullptr in ref, marca or similar leaves that column null, while "" is stored as an empty
    // text; product 5 has negative stock and product 6 is the only one marked deleted.
    const Produto produtos[] = {
        {1, "T-100", "CABO USB 2M", "MULTILASER", "CB01", 10, 2, false},
        {2, "T-200", "CABO DE FORCA", "FORTREK", "", 0, 1, false},
        {3, "X-300", "ADAPTADOR USB CABO CURTO", "MULTILASER", "CB01", 1, 2, false},
        {4, "TX-10", "MOUSE OPTICO USB", nullptr, nullptr, 5, 0, false},
        {5, "A-1", "PARAFUSO 5\" INOX", "GERDAU", "PF", -3, 0, false},
        {6, "Z-9", "CABO USB-C", "MULTILASER", "CB01", 4, 0, true},
        {7, nullptr, "CAIXA DE SOM 100% BASS", "JBL", nullptr, 2, 0, false},
        {8, "T_300", "TOMADA 10A", "PIAL", nullptr, 7.9, 0, false},
    };
    QString erro;
    for (const Produto &p : produtos) {
        // Derived per code: code 3 gets barcode "789000000003" and price 10.0 * 3 + 0.125 =
        // 30.125.
        Valores valores{{QStringLiteral("codigo"), p.codigo},
                        {QStringLiteral("descricao"), QString::fromUtf8(p.descricao)},
                        {QStringLiteral("un"), QStringLiteral("UN")},
                        {QStringLiteral("barra"), QStringLiteral("78900000000%1").arg(p.codigo)},
                        {QStringLiteral("venda"), 10.0 * p.codigo + 0.125},
                        {QStringLiteral("qtde"), p.qtde},
                        {QStringLiteral("minimo"), p.minimo},
                        {QStringLiteral("apagado"), p.apagado}};
        // Missing values stay null: the orders must place them the same way on both engines.
        for (const auto &[coluna, texto] : {std::pair{"ref", p.ref}, std::pair{"marca", p.marca},
                                            std::pair{"similar", p.similar}})
            if (texto) // an empty text is kept as such, not as a null
                valores.append({QString::fromLatin1(coluna), *texto ? QString::fromUtf8(texto) : QStringLiteral("")});
        ASSERT_TRUE(banco.insere(QStringLiteral("produtos"), valores, &erro)) << erro.toStdString();
    }
    // Only product 1 gets rows here, branch 2 inserted before branch 1.
    for (const auto &[filial, qtde] : {std::pair{2, 3.0}, std::pair{1, 7.0}})
        ASSERT_TRUE(banco.insere(QStringLiteral("prod2"), {{QStringLiteral("codigo"), 1},
                                                           {QStringLiteral("codigo_filial"), filial},
                                                           {QStringLiteral("qtde"), qtde}},
                                 &erro))
            << erro.toStdString();
    // Row 1 of `sistema` carries the labels of the two free description fields.
    ASSERT_TRUE(banco.insere(QStringLiteral("sistema"), {{QStringLiteral("codigo"), 1},
                                                         {QStringLiteral("desc_compl1_prod"), QStringLiteral("Cor")},
                                                         {QStringLiteral("desc_compl2_prod"), QStringLiteral("Tamanho")}},
                             &erro))
        << erro.toStdString();
}

// The image is encoded through a QBuffer straight into the returned array.
QByteArray imagemPng(QSize tamanho)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(tamanho, QImage::Format_RGB32).save(&buffer, "PNG");
    return png;
}

// A name never written gives an empty text, not nullopt; only falhaLeitura gives nullopt.
std::optional<QString> ArquivosEmMemoria::leTexto(const QString &subpasta, const QString &arquivo)
{
    if (falhaLeitura)
        return std::nullopt;
    return QString::fromUtf8(arquivos.value(subpasta + u'/' + arquivo));
}

// Writing an existing name replaces its bytes.
bool ArquivosEmMemoria::gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto)
{
    if (falhaGravacao)
        return false;
    arquivos.insert(subpasta + u'/' + arquivo, texto.toUtf8());
    return true;
}

// The name is listed before the lookup, so missing files show up in `baixados` too, and
// falhaLeitura plays no part here. The copy is named after `arquivo` alone, so the same name
// fetched from two subfolders lands on the same copy. The result is nullopt if that copy cannot be
// written.
std::optional<QString> ArquivosEmMemoria::baixa(const QString &subpasta, const QString &arquivo)
{
    const QString nome = subpasta + u'/' + arquivo;
    baixados << nome;
    if (!arquivos.contains(nome))
        return std::nullopt;
    const QString copia = copias.filePath(arquivo);
    return grava_arquivo(copia, arquivos.value(nome)) ? std::optional<QString>(copia) : std::nullopt;
}

} // namespace orvex::teste
