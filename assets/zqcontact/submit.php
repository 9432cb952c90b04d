<?php
// Sends one message of the contact form to the site owner, and only to the
// site owner: the recipient is fixed here, the visitor's input never reaches
// a mail header unchecked, and nothing the visitor typed is echoed unescaped.
// The values in quotes below are filled in by the site builder, escaped for
// single-quoted PHP strings; the owner's address in its ASCII form.

// Errors go to the server's log, never into the page: they would show the
// server's file paths to any visitor.
ini_set('display_errors', '0');
header_remove('X-Powered-By');

$zqMailTo = '{zqcontact_mail_to}';
$zqMailSubject = '{zqcontact_mail_subject}';
$zqCompanyName = '{zqcontact_page_companyname}';
$zqResultSuccess = '{zqcontact_result_success}';
$zqResultMsgSuccess = '{zqcontact_result_msgsuccess}';
$zqResultFail = '{zqcontact_result_fail}';
$zqResultMsgFail = '{zqcontact_result_msgfail}';
$zqCaptions = array(
    'name' => '{zqcontact_caption_name}',
    'company' => '{zqcontact_caption_company}',
    'email' => '{zqcontact_caption_email}',
    'phone' => '{zqcontact_caption_phone}',
    'country' => '{zqcontact_caption_country}',
    'city' => '{zqcontact_caption_city}',
    'subject' => '{zqcontact_caption_subject}',
    'message' => '{zqcontact_caption_message}',
);

// Longest accepted value of each field.
$zqLimits = array('name' => 200, 'company' => 200, 'email' => 254, 'phone' => 100, 'country' => 100,
                  'city' => 100, 'subject' => 200, 'message' => 10000);
$zqRequired = array('name', 'email', 'subject', 'message');

function zq_html($text)
{
    return htmlspecialchars((string)$text, ENT_QUOTES, 'UTF-8');
}

function zq_page($title, $text, $status)
{
    global $zqCompanyName;
    http_response_code($status);
    header('Content-Type: text/html; charset=utf-8');
    echo "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>", zq_html($title), "</title></head>\n",
         "<body style=\"font: 14px Verdana, Arial, sans-serif; margin: 40px;\">\n",
         "<p>", zq_html($zqCompanyName), "</p>\n<h1>", zq_html($title), "</h1>\n<p>", zq_html($text), "</p>\n",
         "<p><a href=\"index.htm\">&laquo;</a></p>\n</body></html>\n";
    exit;
}

function zq_fail($status)
{
    global $zqResultFail, $zqResultMsgFail;
    zq_page($zqResultFail, $zqResultMsgFail, $status);
}

// A header value of one line: no CR, LF or NUL, which would start a header
// of the visitor's own.
function zq_one_line($text)
{
    return strpbrk($text, "\r\n\0") === false;
}

// The one rule for an address, the same as the site builder's: a local part
// of 1 to 64 ASCII characters, runs of letters, digits and
// !#$%&'*+/=?^_`{|}~- joined by single dots; a domain of at least two labels
// of letters, digits and inner hyphens, 63 characters at most each and 253 in
// all, the last label not all digits; 254 characters in all. International
// domain names come in their ASCII ("xn--") form.
function zq_valid_address($address)
{
    $atom = '[A-Za-z0-9!#$%&\'*+\/=?^_`{|}~-]+';
    $label = '[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?';
    return is_string($address) && strlen($address) <= 254
        && preg_match('/^(?=[^@]{1,64}@)' . $atom . '(?:\\.' . $atom . ')*'
                      . '@(?=[^@]{1,253}$)(?:' . $label . '\\.)+(?![0-9]+$)' . $label . '$/D', $address) === 1;
}

// A subject line in any script as RFC 2047 encoded words of at most 42 bytes
// of UTF-8 each, never splitting a character, one word a line: the first line
// ("Subject: " and a word) and every folded line stay within 78 characters.
function zq_encode_header($text)
{
    $words = array();
    $word = '';
    foreach (preg_split('//u', $text, -1, PREG_SPLIT_NO_EMPTY) as $char) {
        if (strlen($word) + strlen($char) > 42) {
            $words[] = '=?UTF-8?B?' . base64_encode($word) . '?=';
            $word = '';
        }
        $word .= $char;
    }
    $words[] = '=?UTF-8?B?' . base64_encode($word) . '?=';
    return implode("\r\n ", $words);
}

// 1. Only a posted form sends anything.
if (!isset($_SERVER['REQUEST_METHOD']) || $_SERVER['REQUEST_METHOD'] !== 'POST') {
    header('Allow: POST');
    zq_fail(405);
}

// 2. Every field is one string of valid UTF-8 within its limit.
$zqValues = array();
foreach ($zqLimits as $zqField => $zqLimit) {
    $zqValue = isset($_POST[$zqField]) ? $_POST[$zqField] : '';
    if (!is_string($zqValue) || strlen($zqValue) > $zqLimit * 4 || !preg_match('//u', $zqValue)
        || preg_match_all('/./su', $zqValue) > $zqLimit) {
        zq_fail(400);
    }
    $zqValues[$zqField] = trim($zqValue);
}

// 3. The trap field that people leave empty: a robot gets the usual answer
//    and no mail goes out.
if (isset($_POST['website']) && (!is_string($_POST['website']) || trim($_POST['website']) !== '')) {
    zq_page($zqResultSuccess, $zqResultMsgSuccess, 200);
}

// 4. Required fields, single-line fields and the visitor's address.
foreach ($zqRequired as $zqField) {
    if ($zqValues[$zqField] === '') {
        zq_fail(400);
    }
}
foreach ($zqValues as $zqField => $zqValue) {
    if ($zqField !== 'message' && !zq_one_line($zqValue)) {
        zq_fail(400);
    }
}
if (!zq_valid_address($zqValues['email'])) {
    zq_fail(400);
}

// 5. The owner's own settings must be usable too: one valid address, a
//    subject of one line.
if (!zq_valid_address($zqMailTo) || !zq_one_line($zqMailSubject)) {
    zq_fail(500);
}

// 6. The mail: UTF-8 text, quoted-printable so that no line is longer than
//    76 characters whatever the visitor typed; the visitor's checked address
//    as Reply-To only (the server sends it as itself, so no one's address is
//    forged).
$zqSubject = $zqMailSubject !== '' ? $zqMailSubject . ': ' . $zqValues['subject'] : $zqValues['subject'];
$zqBody = '';
foreach ($zqCaptions as $zqField => $zqCaption) {
    if ($zqField === 'message') {
        continue;
    }
    $zqBody .= ($zqCaption !== '' ? $zqCaption : $zqField) . ': ' . $zqValues[$zqField] . "\r\n";
}
$zqBody .= "\r\n" . str_replace(array("\r\n", "\r", "\n"), array("\n", "\n", "\r\n"), $zqValues['message']) . "\r\n";
$zqHeaders = "MIME-Version: 1.0\r\n"
           . "Content-Type: text/plain; charset=UTF-8\r\n"
           . "Content-Transfer-Encoding: quoted-printable\r\n"
           . "Reply-To: " . $zqValues['email'];

if (mail($zqMailTo, zq_encode_header($zqSubject), quoted_printable_encode($zqBody), $zqHeaders)) {
    zq_page($zqResultSuccess, $zqResultMsgSuccess, 200);
}
zq_fail(500);
