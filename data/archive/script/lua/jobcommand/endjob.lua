-- Job end: close the PJL job the start opened.
Tesk.require("jobcommand.pjl")

function generate_command(t)
  return pjl.UEL .. "@PJL EOJ NAME=\"" .. pjl.text(t.jobname) .. "\"" .. pjl.CRLF .. pjl.UEL
end
