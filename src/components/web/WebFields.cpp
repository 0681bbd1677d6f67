// The form fields of a shown document: what the video player page keeps in
// its inputs (positions) and in its list (named ranges).
#include "components/web/Web.h"

#include "platform/web/WebBridge.h"

bool TWeb::ReadFormFields(QStringList &Inputs, QList<TOption> &Options)
{
    Inputs.clear();
    Options.clear();
    if (!FPage || FPage->Loading())
        return false;
    try {
        const QVariantMap fields =
            FPage
                ->Call(QStringLiteral(
                    "var inputs = [], options = [];"
                    "var i, list = document.getElementsByTagName('input');"
                    "for (i = 0; i < list.length; i++) inputs.push(String(list[i].value));"
                    "list = document.getElementsByTagName('option');"
                    "for (i = 0; i < list.length; i++) options.push([String(list[i].text), String(list[i].value)]);"
                    "return {inputs: inputs, options: options};"))
                .toMap();
        for (const QVariant &v : fields.value(QStringLiteral("inputs")).toList())
            Inputs << v.toString();
        for (const QVariant &v : fields.value(QStringLiteral("options")).toList()) {
            const QVariantList pair = v.toList();
            Options << TOption{pair.value(0).toString(), pair.value(1).toString()};
        }
        return true;
    } catch (const EWebPageGone &) {
        throw; // gone with its page: nothing of the component is touched
    } catch (const EWebBridgeError &) {
        return false;
    }
}
