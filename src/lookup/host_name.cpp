#include "lookup/host_name.h"

#include <idn2.h>
#include <string.h>

static const char kTooLong[] = "domain name longer than 253 bytes";

static const char *NoHostName(const char *name);

PRBool NeedsAsciiName(const char *host)
{
    for (const unsigned char *p = (const unsigned char *)host; *p != '\0'; p++) {
        if (*p > 0x7F)
            return PR_TRUE;
    }
    return PR_FALSE;
}

PRBool TakeAsciiName(const char *host, char *ascii, PRUint32 size, const char **reason)
{
    char *converted = NULL;
    size_t length;
    int rc;

    rc = idn2_to_ascii_8z(host, &converted, IDN2_NONTRANSITIONAL);
    // The encoder's room is one label's 63 bytes: it says so its own way.
    if (rc == IDN2_PUNYCODE_BIG_OUTPUT)
        rc = IDN2_TOO_BIG_LABEL;
    if (rc != IDN2_OK) {
        // libidn2 holds a name to DNS's 253 bytes and a final dot, but
        // its message counts 255.
        *reason = rc == IDN2_TOO_BIG_DOMAIN ? kTooLong : idn2_strerror(rc);
        return PR_FALSE;
    }
    length = strlen(converted);
    *reason = length >= size ? kTooLong : NoHostName(converted);
    if (*reason != NULL) {
        idn2_free(converted);
        return PR_FALSE;
    }
    memcpy(ascii, converted, length + 1);
    idn2_free(converted);
    return PR_TRUE;
}

// Why the converted name is no host name, or NULL. Without the STD3 rules
// UTS #46 maps full-width punctuation to ASCII ("\\", "/", "@", a space) and
// ignored characters to nothing, so the A-labels are checked as DNS's host
// names are: labels of letters, digits and hyphens, none empty, one final
// dot at most. (libidn2 has already held each label to 63 bytes and mapped
// capitals to small letters.)
static const char *NoHostName(const char *name)
{
    PRBool labelEmpty = PR_TRUE;

    if (*name == '\0')
        return "domain name is empty";
    for (const char *p = name; *p != '\0'; p++) {
        if (*p == '.' && labelEmpty)
            return "domain label is empty";
        if (*p != '.' &&
            !((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-'))
            return "domain label holds a character other than a letter, digit or hyphen";
        labelEmpty = (PRBool)(*p == '.');
    }
    return NULL;
}
