-- This model needs no job command at this event: the PCL XL stream carries
-- everything between job start and job end.
function generate_command(t)
  return ""
end
