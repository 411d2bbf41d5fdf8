-- Job start: the PJL job with its settings and the switch into PCL XL.
Tesk.require("jobcommand.pjl")
Tesk.require("Base64")
Tesk.require("Tesk.Encrypt")

-- The model's values (open to the left: bound on the long edge of a portrait
-- page; open to the top: on the short edge) and the binding names themselves.
local duplexBinding = { opentoleft = "LONGEDGE", opentotop = "SHORTEDGE", longedge = "LONGEDGE", shortedge = "SHORTEDGE" }
local colorModes = { color = "COLOR", blackandwhite = "GRAYSCALE" }

-- The model's job types: the printer's word for each and what a job of the
-- type carries. Every type but the normal one is filed under the user ID;
-- a locked or stored job is opened with its job password, and one without
-- the password is refused rather than printed unprotected.
local jobTypes = {
  normalprint = { word = "NORMAL" },
  sampleprint = { word = "SAMPLE", user = true },
  lockedprint = { word = "LOCKED", user = true, password = true },
  holdprint = { word = "HOLD", user = true, file = "filename" },
  storedprint = { word = "STORED", user = true, file = "filename", password = true },
  documentserver = { word = "DOCUMENTSERVER", user = true, file = "documentserver_filename", server = "FULLCOLOR" },
  documentserverrgb = { word = "DOCUMENTSERVER", user = true, file = "documentserver_filename", server = "RGB" },
}

-- The job type's commands; raises an error for a job that lacks what its
-- type needs.
local function jobTypeCommands(t, add)
  local name = pjl.present(t.jobtype) and t.jobtype or "normalprint"
  local jobType = jobTypes[name]
  if not jobType then error("unknown job type " .. name) end
  add(pjl.set("JOBTYPE", jobType.word))
  if jobType.user then
    if not pjl.present(t.userid) then error("a " .. name .. " job needs its user ID") end
    add(pjl.setText("USERID", t.userid))
  end
  if jobType.file and pjl.present(t[jobType.file]) then add(pjl.setText("DOCUMENTNAME", t[jobType.file])) end
  if jobType.password then
    local password = pjl.first(t, "jt_jobpassword4", "jt_jobpassword3", "jt_jobpassword2")
    if not password then error("a " .. name .. " job needs its password") end
    add(pjl.setText("JOBPASSWORD", password))
  end
  if jobType.server then
    add(pjl.set("DOCUMENTSERVERCOLOR", jobType.server))
    local password = pjl.first(t, "jt_documentserver_password4", "jt_documentserver_password3",
      "jt_documentserver_password2")
    if password then add(pjl.setText("DOCUMENTSERVERPASSWORD", password)) end
  end
end

-- As the stream decides it: the copies are left to the job commands unless
-- collation is off, or the application's choice counts and is uncollated.
-- A setting that is absent counts as on.
local function collated(t)
  return t.enablecollate ~= "off" and (t.ignoreapplicationcollate ~= "off" or t.dmCollate ~= "0")
end

function generate_command(t)
  local out = {}
  local function add(line) out[#out + 1] = line end
  -- A switch of the model ("on", "off") as the printer's ON or OFF.
  local function switch(name, value)
    if pjl.present(value) then add(pjl.set(name, value == "on" and "ON" or "OFF")) end
  end

  add(pjl.UEL)
  add("@PJL JOB NAME=\"" .. pjl.text(t.jobname) .. "\"" .. pjl.CRLF)
  if pjl.present(t.jt_charset) then add(pjl.set("JOBCHARSET", pjl.word(t.jt_charset))) end
  if pjl.present(t.jt_trackid) then add(pjl.setText("TRACKID", t.jt_trackid)) end
  if pjl.present(t.username) then add(pjl.setText("USERNAME", t.username)) end

  -- Copies and sides. Collated copies are the job's (QTY); uncollated ones
  -- are each page's own (PageCopies of the stream), the job then prints once.
  local copies = string.gsub(tostring(t.copies or ""), "%D", "")
  if copies ~= "" then add(pjl.set("QTY", collated(t) and copies or "1")) end
  local binding = duplexBinding[t.duplex or ""]
  if binding then
    add(pjl.set("DUPLEX", "ON"))
    add(pjl.set("BINDING", binding))
  else
    add(pjl.set("DUPLEX", "OFF"))
  end
  -- The driver imposes a booklet printed on one side itself; any other
  -- booklet it sends page by page, for the printer to impose.
  if pjl.present(t.booklet) and t.booklet ~= "off" and t.duplex ~= "off" then add(pjl.set("BOOKLET", "ON")) end

  -- Paper: tray, size and media. With slip sheets the pages are the
  -- transparencies, the slip sheets between them come from a tray of their own.
  local slipSheets = t.slipsheet == "on"
  local tray = slipSheets and t.transparency_inputtray or t.standardpages_inputtray
  if pjl.present(tray) then add(pjl.set("MEDIASOURCE", pjl.word(tray))) end
  if pjl.present(t.jt_paper_jobcommand) then add(pjl.set("PAPER", pjl.word(t.jt_paper_jobcommand))) end
  if pjl.present(t.jt_print_paperwidth_mm) and pjl.present(t.jt_print_paperheight_mm) then
    add(pjl.set("PAPERWIDTH", pjl.word(t.jt_print_paperwidth_mm)))
    add(pjl.set("PAPERLENGTH", pjl.word(t.jt_print_paperheight_mm)))
  end
  local media = slipSheets and pjl.first(t, "jt_transparency_mediatype_jobcommand")
                or pjl.first(t, "jt_standardpages_mediatype_jobcommand", "mediatype")
  if media then add(pjl.set("MEDIATYPE", pjl.word(media))) end
  if slipSheets then
    add(pjl.set("SLIPSHEET", "ON"))
    if pjl.present(t.slipsheet_inputtray) then add(pjl.set("SLIPSHEETTRAY", pjl.word(t.slipsheet_inputtray))) end
    if pjl.present(t.slipsheet_mediatype) then add(pjl.set("SLIPSHEETMEDIATYPE", pjl.word(t.slipsheet_mediatype))) end
  end

  -- Chapters: each tray and print mode of the chapter pages, numbered as
  -- the pages of the PCL XL stream address them.
  if t.chapterpages == "on" then
    for i = 1, 8 do
      local mode = t["jt_chaptermode" .. i]
      if not pjl.present(mode) then break end
      add(pjl.set("CHAPTERMODE" .. i, pjl.word(mode)))
      local tray = t["jt_chaptertray" .. i]
      if pjl.present(tray) then add(pjl.set("CHAPTERTRAY" .. i, pjl.word(tray))) end
    end
  end

  -- Rendering.
  if pjl.present(t.resolution) then add(pjl.set("RESOLUTION", pjl.word(t.resolution))) end
  local color = colorModes[t.colorbw or ""]
  if color then add(pjl.set("RENDERMODE", color)) end
  if pjl.present(t.gradation) then add(pjl.set("GRADATION", pjl.word(t.gradation))) end
  switch("ECONOMODE", t.tonersaving)
  switch("ECONOMYCOLOR", t.economycolormode)
  switch("EDGESMOOTHING", t.edgesmoothing)
  -- The printer's own black overprint (type 1); the other type is the
  -- stream's neutral axis.
  if t.boptype == "1" and t.coloroption == "manual" then switch("BLACKOVERPRINT", t.blackoverprint) end

  -- Covers and tab stock: each cover from its tray, on its media.
  for _, cover in ipairs({ "frontcover", "backcover" }) do
    if t[cover] == "on" then
      local name = string.upper(cover)
      add(pjl.set(name, "ON"))
      if pjl.present(t[cover .. "_inputtray"]) then add(pjl.set(name .. "TRAY", pjl.word(t[cover .. "_inputtray"]))) end
      if pjl.present(t[cover .. "_mediatype"]) then add(pjl.set(name .. "MEDIATYPE", pjl.word(t[cover .. "_mediatype"]))) end
    end
  end
  if t.standardpages_tabstockprinting == "on" then add(pjl.set("TABSTOCK", "ON")) end

  -- Finishing.
  if pjl.present(t.staple) and t.staple ~= "off" then add(pjl.set("STAPLE", pjl.word(t.staple))) end
  if pjl.present(t.punch) and t.punch ~= "off" then add(pjl.set("PUNCH", pjl.word(t.punch))) end
  if pjl.present(t.fold) and t.fold ~= "off" then
    add(pjl.set("FOLD", pjl.word(t.fold)))
    if t.multisheetfold == "on" then add(pjl.set("MULTISHEETFOLD", "ON")) end
  end
  if pjl.present(t.outputtray) then add(pjl.set("OUTBIN", pjl.word(t.outputtray))) end

  -- Job type, codes and authentication.
  jobTypeCommands(t, add)
  if pjl.present(t.usercode) then add(pjl.setText("USERCODE", t.usercode)) end
  if pjl.present(t.billingcode) then
    local coded = Tesk.Encrypt.encode("A", t.billingcode)
    if coded then add(pjl.setText("BILLINGCODE", Base64.encode(coded))) end
  end
  if t.userauthentication == "on" then
    add(pjl.setText("AUTHENTICATIONUSERNAME", t.loginusername))
    local password = pjl.first(t, "jt_loginpassword4", "jt_loginpassword3")
    if password then add(pjl.setText("AUTHENTICATIONPASSWORD", password)) end
  end

  add("@PJL ENTER LANGUAGE=PCLXL" .. pjl.CRLF)
  return table.concat(out)
end
