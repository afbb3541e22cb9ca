-- The open-world maps of the demo disc are stand-ins: a level that a loaded
-- save can start in, with nothing in it yet.
function GBL_SetUpLevel()
    print("Map: GBL_SetUpLevel")
end

-- The dialog's buttons answer it (the HUD's "Dialogs" pages call these).
function confirm_dialog_ok()
    qex.confirm_dialog_ok()
end

function confirm_dialog_cancel()
    qex.confirm_dialog_cancel()
end
