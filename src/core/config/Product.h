#pragma once

// The maker's web site: the help page and the add-ons page live there. One place to change it.
inline constexpr const char* kMakerHost = "meterlyn.darvelo.example";
inline constexpr const char* kHelpPath = "/products/meterlyn/2-0/help.php";
inline constexpr const char* kAddonsPath = "/products/meterlyn/2-0/addons.php";

// The product name: the application title and the display window's caption.
inline constexpr const char* kApplicationTitle = "Meterlyn";

// The application id: the name of the desktop entry, the icon and the AppStream file, the
// maker's host turned round. The build reads this line, so the installed files follow it.
inline constexpr const char* kApplicationId = "example.darvelo.meterlyn";
// The MIME type of theme packages (*.dtp), the same for the installed and the per-user
// registration. The build reads this line too.
inline constexpr const char* kPackageMimeType = "application/x-meterlyn-theme-package";
// The product id names the update definition on the update host and the files the update check
// stores; the update level is this release's, and a definition announcing a higher one offers an
// update.
inline constexpr const char* kProductId = "meterlyn";
inline constexpr int kUpdateLevel = 20;
