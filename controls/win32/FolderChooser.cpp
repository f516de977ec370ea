/*
 * Asks the user for a folder and returns its path, or nothing when the user cancels. chooseFolder
 * sets up COM for the length of the call and tries the file dialog first; only a failure there,
 * not a cancellation, leads on to the older folder browser. COM objects are held by a small owner
 * class, so every early return releases them.
 */
#include "controls/win32/OptionsDialog.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// COM for the calling thread while it lives, where it was not set up
// otherwise before.
class ComApartment {
public:
    // S_FALSE, given when COM is already set up in this mode, counts as success and needs its own
    // CoUninitialize. A thread already in the other mode gives an error, and then there is nothing
    // to undo.
    ComApartment()
        : initialized_(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComApartment() {
        if (initialized_) {
            CoUninitialize();
        }
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};

// Releases a COM object.
template <class Interface> class Held {
public:
    Held() = default;
    ~Held() {
        if (object_) {
            object_->Release();
        }
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    // For calls that store a reference the holder then owns. Use it on an empty holder: a pointer
    // already there would be overwritten without being released.
    Interface** out() { return &object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Interface* object_ = nullptr;
};

// What the file dialog did: a folder, cancelled, or it could not be shown.
enum class Outcome { Chosen, Cancelled, Failed };

// The file dialog of Vista and later, picking folders.
Outcome pickFolder(HWND owner, const std::wstring& folder, std::wstring& chosen) {
    Held<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(dialog.out())))) {
        return Outcome::Failed;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    // Added to the options the dialog already has, so its defaults stay. FOS_FORCEFILESYSTEM keeps
    // out shell folders that have no path for GetDisplayName to return.
    if (FAILED(dialog->GetOptions(&options)) ||
        FAILED(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM |
                                  FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR))) {
        return Outcome::Failed;
    }
    if (!folder.empty()) {
        Held<IShellItem> start;
        // A start folder that cannot be opened, such as a deleted one, is no failure; the dialog
        // then picks its own.
        if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(start.out())))) {
            dialog->SetFolder(start.get());
        }
    }
    const HRESULT shown = dialog->Show(owner);
    // Told apart from the other errors, or cancelling would bring up the second dialog.
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        return Outcome::Cancelled;
    }
    Held<IShellItem> result;
    wchar_t* path = nullptr;
    if (FAILED(shown) || FAILED(dialog->GetResult(result.out())) ||
        FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        return Outcome::Failed;
    }
    chosen = path;
    CoTaskMemFree(path);
    return Outcome::Chosen;
}

// The older folder browser opens at the folder once it is shown.
int CALLBACK browserStarted(HWND browser, UINT message, LPARAM, LPARAM folder) {
    if (message == BFFM_INITIALIZED && folder) {
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder);
    }
    return 0;
}

std::optional<std::wstring> browseForFolder(HWND owner, const std::wstring& folder) {
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = browserStarted;
    browse.lParam = folder.empty() ? 0 : reinterpret_cast<LPARAM>(folder.c_str());
    PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse);
    if (!item) {
        return std::nullopt;
    }
    // Room beyond MAX_PATH, which the Ex function can use because it is told the size.
    std::wstring path(32768, L'\0');
    const bool found =
        SHGetPathFromIDListEx(item, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    CoTaskMemFree(item);
    if (!found) {
        return std::nullopt;
    }
    // The buffer is filled with nulls; the path ends at the first.
    path.resize(wcsnlen(path.c_str(), path.size()));
    return path;
}

} // namespace

std::optional<std::wstring> chooseFolder(HWND owner, const std::wstring& folder) {
    // Outlives the COM objects, which are released when pickFolder returns.
    const ComApartment com;
    std::wstring chosen;
    switch (pickFolder(owner, folder, chosen)) {
    case Outcome::Chosen:
        return chosen;
    case Outcome::Cancelled:
        return std::nullopt;
    case Outcome::Failed:
        break;
    }
    // Where the file dialog cannot pick folders (as under some Wine versions).
    return browseForFolder(owner, folder);
}
