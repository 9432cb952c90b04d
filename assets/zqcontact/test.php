<?php
// Tells the site owner whether the web server runs PHP and can send mail,
// the two things the contact form needs. It sends nothing and shows no
// address, and nothing about the server (no PHP version, no paths) that
// would help an attacker.
ini_set('display_errors', '0');
header_remove('X-Powered-By');
$zqCompanyName = '{zqcontact_page_companyname}';
$zqFormTitle = '{zqcontact_form_title}';
$zqCanMail = function_exists('mail');
header('Content-Type: text/html; charset=utf-8');
?>
<!DOCTYPE html>
<html>
<head><meta charset="utf-8"><title><?php echo htmlspecialchars($zqFormTitle, ENT_QUOTES, 'UTF-8'); ?></title></head>
<body style="font: 14px Verdana, Arial, sans-serif; margin: 40px;">
<p><?php echo htmlspecialchars($zqCompanyName, ENT_QUOTES, 'UTF-8'); ?></p>
<p id="php">This server runs PHP.</p>
<p id="mail"><?php echo $zqCanMail ? 'The mail function is available: the contact form can send messages.'
                                   : 'The mail function is not available: the contact form cannot send messages.'; ?></p>
</body>
</html>
