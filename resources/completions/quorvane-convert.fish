# fish completion for quorvane-convert: options, files and folders, and the
# names of the installed scenarios after --scenario (from --list-scenarios).

function __quorvane_convert_scenarios
    set -l program (commandline -opc)[1]
    command $program --list-scenarios 2>/dev/null
end

complete -c quorvane-convert -l scenario -x -a '(__quorvane_convert_scenarios)' -d 'Converting scenario'
complete -c quorvane-convert -l dest -x -a '(__fish_complete_directories)' -d 'Destination folder'
complete -c quorvane-convert -l list -r -d 'Items list name or .flst file'
complete -c quorvane-convert -l recursive -d 'Convert the files below the folders given'
complete -c quorvane-convert -l watch -x -a '(__fish_complete_directories)' -d 'Convert each new file of a folder'
complete -c quorvane-convert -l settle -x -d 'Seconds a watched file must stay unchanged'
complete -c quorvane-convert -l overwrite -d 'Replace existing output files'
complete -c quorvane-convert -l skip-existing -d 'Keep existing output files and skip their items'
complete -c quorvane-convert -s q -l quiet -d "Only the summary's counts"
complete -c quorvane-convert -l jobs -x -d 'Items converted at once (0: one per core)'
complete -c quorvane-convert -l shard -x -d 'Convert items K, K+N, ... of the list (K/N)'
complete -c quorvane-convert -l progress -x -a json -d 'Progress as JSON lines'
complete -c quorvane-convert -l list-scenarios -d 'Print the installed scenarios'
complete -c quorvane-convert -l install -d 'Create the settings file and the application folder'
complete -c quorvane-convert -l version -d 'Print the version'
complete -c quorvane-convert -l join -d 'Join the files into one'
complete -c quorvane-convert -l name -x -d 'Joined file name template'
complete -c quorvane-convert -l split-parts -x -d 'Split into N parts'
complete -c quorvane-convert -l split-seconds -x -d 'Split into parts of S seconds'
complete -c quorvane-convert -l copy -d 'Join or split without converting, cut at key frames'
complete -c quorvane-convert -s h -l help -d 'Print the usage'
